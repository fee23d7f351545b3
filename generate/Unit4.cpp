#include "generate/Unit4.h"

#include "app/ErrorBox.h"
#include "app/Globals.h"
#include "app/MapRoad.h"
#include "app/MessagePump.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Placement.h"
#include "app/SingleRun.h"
#include "app/Unit1.h"
#include "core/FileBytes.h"
#include "editing/ScriptEditor.h"
#include "generate/Collation.h"
#include "generate/Skeleton.h"
#include "generate/Unit3.h"
#include "scan/MapLines.h"
#include "scan/MapScanner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

// The loading dialog as the scanner's front end.
class LoadingFrontEnd : public velmo::ScanFrontEnd {
public:
    explicit LoadingFrontEnd(TForm4& dialog) : dialog_(dialog) {}

    velmo::MapLines& LineList() override { return dialog_.Memo1; }
    std::vector<std::string>& TriggerList() override { return dialog_.ListBox1; }
    std::vector<std::string>& AiList() override { return dialog_.ListBox2; }
    void PumpMessages() override { velmo::PumpMessages(); }
    void TriggerScanStart() override { dialog_.triggerScanStart(); }
    void AiScanStart() override { dialog_.aiScanStart(); }
    void ClosingStep() override { dialog_.closingStep(); }

private:
    TForm4& dialog_;
};

namespace {

QFont LabelFont() {
    return QFont(QStringLiteral("Verdana"), 10);
}

// A caption-less step marker: unticked (not started), grayed (running),
// ticked (done).
QCheckBox* Marker(const char* name, int left, int top, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(true);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    box->setGeometry(left, top, std::max(9, indicator + 2), 17);
    return box;
}

QLabel* StepLabel(const QString& text, const char* name, int left, int top, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(LabelFont());
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(velmo::ApplicationTitle());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(265, 147);

    CheckBox1 = Marker("CheckBox1", 28, 24, this);
    Label1 =
        StepLabel(QStringLiteral("Loading of the list of triggers..."), "Label1", 43, 24, this);
    CheckBox2 = Marker("CheckBox2", 28, 47, this);
    Label2 = StepLabel(QStringLiteral("Loading of the list of ai..."), "Label2", 43, 46, this);
    CheckBox3 = Marker("CheckBox3", 28, 69, this);
    CheckBox3->hide();
    Label3 = StepLabel(QStringLiteral("Script generation..."), "Label3", 43, 68, this);
    Label3->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(13, 92, 239, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(95, 115, 75, 25);
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm4::Timer1Timer);
}

TForm4::~TForm4() = default;

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore from minimised must not arm a second scan, nor move the
    // dialog: only the program's own show starts the sequence.
    if (event->spontaneous())
        return;
    velmo::CentreOverMainWindow(*this);
    FormShow();
}

void TForm4::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void TForm4::reject() {}

void TForm4::FormShow() {
    CheckBox1->setCheckState(Qt::Unchecked);
    CheckBox2->setCheckState(Qt::Unchecked);
    CheckBox3->setCheckState(Qt::Unchecked);
    Button1->setEnabled(false);
    CheckBox3->setVisible(GenerateRequested);
    Label3->setVisible(GenerateRequested);
    // The main window's context menu is emptied at OK, right before its two
    // submenus are built, so a scan that fails leaves it as it was.
    Memo1.clear();
    ListBox1.clear();
    ListBox2.clear();
    Map.reset();
    mapRoad_.reset();
    velmo::PumpMessages();
    Timer1->start();
    velmo::PumpMessages();
}

void TForm4::Timer1Timer() {
    Timer1->stop();
    // The sequence pumps messages throughout; a tick arriving meanwhile must
    // not start a second scan over the same lists.
    const velmo::SingleRun run(scanning_);
    if (!run.entered())
        return;
    LoadingFrontEnd frontEnd(*this);
    velmo::MapScanner scanner(frontEnd);
    try {
        scanner.ScanMap();
    } catch (const std::exception& failure) {
        // The map cannot be read: say so, then return to the main window as
        // it was before New; nothing is saved.
        velmo::ShowErrorBox(QString::fromUtf8(failure.what()));
        hide();
        Form1->show();
    }
}

void TForm4::triggerScanStart() {
    // The map is read and walked on other threads while the dialog answers,
    // as Open Map reads it; its entities are read after the scan.
    mapRoad_ = std::make_unique<velmo::MapRoad>(velmo::LocalPath(MapFileName));
    Memo1 = mapRoad_->TakeLines();
    CheckBox1->setCheckState(Qt::PartiallyChecked);
}

void TForm4::aiScanStart() {
    CheckBox1->setCheckState(Qt::Checked);
    CheckBox2->setCheckState(Qt::PartiallyChecked);
}

void TForm4::closingStep() {
    mapRoad_->StartEntities();
    Map = mapRoad_->TakeEntities();
    mapRoad_.reset();
    CheckBox2->setCheckState(Qt::Checked);
    velmo::PumpMessages();
    if (GenerateRequested)
        GenerateScript();
    // Handing the names over lets messages run, so OK comes on only after
    // it: a click on OK must not run while the sequence still reads the
    // lists that OK sorts.
    Form1->setNameCompletions(ListBox1, ListBox2);
    Button1->setEnabled(true);
}

void TForm4::GenerateScript() {
    ScriptEditor& script = *Form1->SynEdit1;
    script.clearAll();
    Form1->SynEdit2->clearAll();
    CheckBox3->setCheckState(Qt::PartiallyChecked);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    velmo::PumpMessages();
    ProgressBar1->setMaximum(int(ListBox1.size() + ListBox2.size()));
    ProgressBar1->setValue(0);
    velmo::PumpMessages();

    // The lines go into the editor whenever the window is due to repaint,
    // so the text and the bar grow visibly without a repaint per line.
    velmo::PacedPump pump = velmo::PacedMessagePump();
    std::vector<std::string> lines;
    const auto block = [&](bool last) {
        if (!last && !pump.due())
            return;
        script.addLines(lines);
        lines.clear();
        pump.pump();
    };
    velmo::AppendSkeletonHead(lines, velmo::LocalPath(MapFileName), AuthorName.toStdString());
    velmo::SortNames(ListBox1);
    velmo::SortNames(ListBox2);
    for (const std::string& name : ListBox1) {
        velmo::AppendTriggerBlock(lines, name);
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        block(false);
    }
    velmo::AppendSkeletonClose(lines);
    for (const std::string& name : ListBox2) {
        velmo::AppendAiBlock(lines, name);
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        block(false);
    }
    block(true);
    CheckBox3->setCheckState(Qt::Checked);
    ProgressBar1->hide();
}

void TForm4::handNamesToMainWindow() {
    velmo::SortNames(ListBox1);
    velmo::SortNames(ListBox2);
    Form1->ListBox1 = ListBox1;
    Form1->ListBox2 = ListBox2;
    Form1->chooseMap(std::move(Map));
    Map.reset();
    Form1->emptyContextMenu();
    Form1->aitrigger();
    velmo::PumpMessages();
    Form1->ais();
    velmo::PumpMessages();
}

void TForm4::Button1Click() {
    // Building the submenus pumps messages, so the second click of a double
    // click would arrive in the middle and replace the lists being walked.
    const velmo::SingleRun run(okRunning_);
    if (!run.entered())
        return;
    Button1->setEnabled(false);
    handNamesToMainWindow();
    hide();
    Form1->show();
    Form3->OpenDialog1->fileName.clear();
    Form3->Edit1->clear();

    velmo::OpenPair& pair = Form1->pair();
    const QString aiPath = velmo::OpenPair::AiPathOf(MapFileName);
    // Files of these names may be someone's work: ask once before replacing.
    // When the pair is not written, its texts stay in the editors, unsaved
    // and without a name, so they can be saved elsewhere and no later Save
    // writes them over the pair that was open before.
    bool saved = false;
    if (velmo::OpenPair::MayReplace(aiPath))
        velmo::RunCommand([&] {
            pair.write(aiPath);
            saved = true;
        });
    if (saved) {
        pair.adoptName(aiPath);
    } else {
        pair.startUntitled();
        pair.markModified(true);
    }
}
