#include "generate/Unit3.h"

#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Placement.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit4.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>

namespace {

QFont LabelFont() {
    return QFont(QStringLiteral("Verdana"), 10);
}

QLabel* PageLabel(const QString& text, const char* name, int left, int top, QWidget* page) {
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setFont(LabelFont());
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* PageButton(const QString& caption, const char* name, int left, int top,
                        QWidget* page) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, top, 75, 25);
    return button;
}

QCheckBox* PageCheckBox(const QString& text, const char* name, const QRect& place, QWidget* page) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QLatin1String(name));
    // The caption is never cut: the box is at least as wide as its text.
    box->setGeometry(place.x(), place.y(), std::max(place.width(), box->sizeHint().width()),
                     place.height());
    return box;
}

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Velmo Script Wizard"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(639, 300);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 224, 300);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 224, 300);
    Image1->setPixmap(QPixmap(QStringLiteral(":/wizard/picture.jpg")));

    // The page container sits above the window's top edge so that its
    // (hidden) tab row is out of sight; pages change only by the buttons.
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(230, -6, 409, 303);
    Welcome = new QWidget;
    Welcome->setObjectName(QStringLiteral("Welcome"));
    Files = new QWidget;
    Files->setObjectName(QStringLiteral("Files"));
    Finish = new QWidget;
    Finish->setObjectName(QStringLiteral("Finish"));
    PageControl1->addWidget(Welcome);
    PageControl1->addWidget(Files);
    PageControl1->addWidget(Finish);

    Label1 =
        PageLabel(QStringLiteral("Welcome to Velmo Script Wizard"), "Label1", 125, 16, Welcome);
    CheckBox1 = PageCheckBox(QStringLiteral("Create a blank script"), "CheckBox1",
                             QRect(125, 228, 117, 17), Welcome);
    RzButton1 = PageButton(QStringLiteral("Next"), "RzButton1", 200, 264, Welcome);
    RzButton2 = PageButton(QStringLiteral("Cancel"), "RzButton2", 304, 264, Welcome);

    Label2 = PageLabel(QStringLiteral("Specify please a map ai-script."), "Label2", 125, 16, Files);
    Edit1 = new QLineEdit(Files);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setGeometry(11, 112, 286, 21);
    Button1 = PageButton(QStringLiteral("Browse..."), "Button1", 304, 110, Files);
    RzButton5 = PageButton(QStringLiteral("Back"), "RzButton5", 96, 264, Files);
    Button2 = PageButton(QStringLiteral("Next"), "Button2", 200, 264, Files);
    Button2->setEnabled(false);
    RzButton4 = PageButton(QStringLiteral("Cancel"), "RzButton4", 304, 264, Files);

    Label3 = PageLabel(QStringLiteral("Finish"), "Label3", 186, 16, Finish);
    Label4 = PageLabel(QStringLiteral("Lists of objects of a map will be now created."), "Label4",
                       53, 56, Finish);
    CheckBox3 = PageCheckBox(QStringLiteral("To generate under the list of objects a script."),
                             "CheckBox3", QRect(53, 233, 260, 17), Finish);
    Button4 = PageButton(QStringLiteral("Back"), "Button4", 96, 264, Finish);
    Button3 = PageButton(QStringLiteral("Finish"), "Button3", 200, 264, Finish);
    RzButton3 = PageButton(QStringLiteral("Cancel"), "RzButton3", 304, 264, Finish);

    OpenDialog1 = new velmo::FileDialog(velmo::FileDialog::Kind::Open, this);
    OpenDialog1->filter = QStringLiteral("Velmo Map File (*.map)|*.map");

    connect(RzButton1, &QPushButton::clicked, this, &TForm3::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TForm3::RzButton2Click);
    connect(RzButton5, &QPushButton::clicked, this, &TForm3::RzButton5Click);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(RzButton4, &QPushButton::clicked, this, &TForm3::RzButton2Click);
    connect(Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(RzButton3, &QPushButton::clicked, this, &TForm3::RzButton2Click);
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore from minimised keeps the page and the place the user left.
    if (event->spontaneous())
        return;
    // Centred on the main window, also while that window is hidden.
    velmo::CentreOverMainWindow(*this);
    FormShow();
}

void TForm3::FormShow() {
    PageControl1->setCurrentWidget(Welcome);
    Button2->setEnabled(false);
}

void TForm3::RzButton1Click() {
    if (!CheckBox1->isChecked()) {
        PageControl1->setCurrentWidget(Files);
        return;
    }
    // The blank path: an empty pair without a name, so the first Save asks
    // for one instead of writing over the pair that was open before New.
    hide();
    Form1->SynEdit1->clearAll();
    Form1->SynEdit2->clearAll();
    Form1->emptyNameCompletions();
    Form1->ListBox1.clear();
    Form1->ListBox2.clear();
    Form1->pair().startUntitled();
    Form1->show();
}

void TForm3::RzButton5Click() {
    PageControl1->setCurrentWidget(Welcome);
}

void TForm3::Button1Click() {
    if (!OpenDialog1->Execute())
        return;
    const QString path = OpenDialog1->fileName;
    Edit1->setText(path);
    // Only a regular file can be read as a map: a pipe or a device would
    // block the loading dialog or never end.
    if (velmo::IsFileAt(path)) {
        MapFileName = path;
        Button2->setEnabled(true);
    } else {
        Button2->setEnabled(false);
    }
}

void TForm3::Button2Click() {
    PageControl1->setCurrentWidget(Finish);
}

void TForm3::Button4Click() {
    PageControl1->setCurrentWidget(Files);
}

void TForm3::Button3Click() {
    // One Finish leads to one loading dialog: a second one before the
    // dialog has appeared does nothing.
    if (finishing_)
        return;
    finishing_ = true;
    GenerateRequested = CheckBox3->isChecked();
    hide();
    // Nothing is on screen during the pause, so a timer serves as well as
    // blocking and keeps the program answering the system.
    QTimer::singleShot(finishPauseMs, this, [this] {
        finishing_ = false;
        Form4->show();
    });
}

void TForm3::RzButton2Click() {
    OpenDialog1->fileName.clear();
    Edit1->clear();
    hide();
    Form1->show();
}

void TForm3::reject() {
    RzButton2Click();
}
