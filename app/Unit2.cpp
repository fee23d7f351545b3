#include "app/Unit2.h"

#include "app/ErrorBox.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Placement.h"
#include "app/Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Confirmation."));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(true);

    RzLabel1 = new QLabel(this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setFont(QFont(QStringLiteral("Tahoma"), 10));
    RzLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    RzLabel1->setText(QStringLiteral("The script is not save. \n"
                                     "At operation continuation the changed text will be lost.\n"
                                     "Save?"));
    // The layout is made for the label's font. Where a wider font stands in
    // for it, the label grows to its text and the dialog with it, the buttons
    // staying centred below, so the whole question shows.
    const QSize text = RzLabel1->sizeHint();
    const int wider = std::max(0, text.width() - 311);
    const int taller = std::max(0, text.height() - 48);
    setFixedSize(349 + wider, 124 + taller);
    RzLabel1->setGeometry(18, 8, 311 + wider, 48 + taller);

    const auto button = [this, wider, taller](const QString& caption, const char* name, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left + wider / 2, 80 + taller, 75, 25);
        b->setAutoDefault(true);
        return b;
    };
    // The captions with an access letter each, as in the program's other
    // questions: Alt+Y, Alt+N, Alt+C (and the letters alone) answer.
    RzButton1 = button(QStringLiteral("&Yes"), "RzButton1", 42);
    RzButton2 = button(QStringLiteral("&No"), "RzButton2", 138);
    RzButton3 = button(QStringLiteral("&Cancel"), "RzButton3", 231);
    connect(RzButton1, &QPushButton::clicked, this, &TForm2::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TForm2::RzButton2Click);
    connect(RzButton3, &QPushButton::clicked, this, &TForm2::RzButton3Click);

    RzSaveDialog1 = new velmo::FileDialog(velmo::FileDialog::Kind::Save, this);
    RzSaveDialog1->filter = QStringLiteral("Velmo Ai Script File (*.ai)|*.ai");
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore from minimised is no new question: it keeps the place and
    // the focus the user left.
    if (event->spontaneous())
        return;
    velmo::CentreOverMainWindow(*this);
    RzButton1->setFocus();
}

void TForm2::RzButton1Click() {
    // A failed save shows its error and leaves the dialog open, so the user
    // chooses again; so do a cancelled save dialog and a No to replacing,
    // or to saving over a file another program changed.
    velmo::RunCommand([this] {
        velmo::OpenPair& pair = Form1->pair();
        if (!ScriptFileName.isEmpty() ? !pair.save() : !pair.writeUnderChosenName(*RzSaveDialog1)) {
            MayProceed = false;
            return;
        }
        MayProceed = true;
        accept();
    });
}

void TForm2::RzButton2Click() {
    MayProceed = true;
    accept();
}

void TForm2::RzButton3Click() {
    reject();
}

void TForm2::reject() {
    // Escape and the window manager's close count as "Cancel".
    MayProceed = false;
    QDialog::reject();
}
