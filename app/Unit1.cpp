#include "app/Unit1.h"

#include "app/CommandLine.h"
#include "app/DialectMenu.h"
#include "app/EditMenu.h"
#include "app/ErrorBox.h"
#include "app/FileDrop.h"
#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/HoverTips.h"
#include "app/MapRoad.h"
#include "app/MapViewLinks.h"
#include "app/MessagePump.h"
#include "app/Navigation.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Placement.h"
#include "app/ProblemsView.h"
#include "app/Recent.h"
#include "app/RegisteredOwner.h"
#include "app/SignatureHelp.h"
#include "app/SingleRun.h"
#include "app/Unit2.h"
#include "core/Failure.h"
#include "core/FileBytes.h"
#include "editing/CompletionList.h"
#include "editing/NameMenu.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "help/LanguageHover.h"
#include "mapview/MapView.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"
#include "scan/MapReading.h"
#include "scan/MapScanner.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include <exception>
#include <functional>

namespace {

// Client area of the window at design size, status bar included.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 611;
constexpr int kStatusBarHeight = 19;
// Space between a status pane's left edge and its text.
constexpr int kStatusPaneIndent = 2;
// The status bar: where the notes pane starts, the least of it that shows,
// the gap between it and the count of problems, the size grip.
constexpr int kNotesLeft = 385;
constexpr int kMinNotesWidth = 80;
constexpr int kCountGap = 12;
// The pane of what the checks use: at its widest, and the least of the map's
// name it shows when room is short (a longer name is cut in its middle).
constexpr int kChecksPaneWidth = 220;
constexpr int kMinChecksMapWidth = 30;
constexpr int kGripWidth = 16;

// The command buttons: a dark blue frame on a light face, highlighted while
// the mouse is over them.
const char* const kCommandButtonStyle =
    "QPushButton { border: 1px solid rgb(0, 60, 116); background: rgb(244, 244, 240);"
    " color: black; }"
    "QPushButton:hover { border: 1px solid rgb(0, 90, 170); background: rgb(255, 240, 200); }"
    "QPushButton:pressed { background: rgb(230, 220, 190); }"
    "QPushButton:disabled { color: gray; }";
const char* const kLightTextStyle = "QPushButton { color: rgb(40, 84, 140); }";

// A splitter bar drawn as a raised grip.
class BumpHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const int x = width() / 2 - 1;
        for (int y = height() / 2 - 20; y < height() / 2 + 20; y += 4) {
            painter.setPen(light);
            painter.drawPoint(x, y);
            painter.setPen(dark);
            painter.drawPoint(x + 1, y + 1);
        }
    }
};

class BumpSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new BumpHandle(orientation(), this); }
};

// The status bar places its panes again on every resize.
class StatusBar : public QStatusBar {
public:
    StatusBar(std::function<void()> layout, QWidget* parent)
        : QStatusBar(parent), layout_(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QStatusBar::resizeEvent(event);
        layout_();
    }

private:
    std::function<void()> layout_;
};

// The client area lays its anchored controls out again on every resize.
class ClientArea : public QWidget {
public:
    ClientArea(std::function<void()> layout, QWidget* parent)
        : QWidget(parent), layout_(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent*) override { layout_(); }

private:
    std::function<void()> layout_;
};

QPushButton* CommandButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setStyleSheet(QLatin1String(kCommandButtonStyle));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The main window as the map scanner's front end: progress in the status
// bar, each submenu's head as soon as its scan is complete, the completion
// lists filled at the very end, then the submenus' entries.
class OpenMapFrontEnd : public velmo::ScanFrontEnd {
public:
    explicit OpenMapFrontEnd(TForm1& window) : window_(window) {}

    velmo::MapLines& LineList() override { return window_.Memo1; }
    std::vector<std::string>& TriggerList() override { return window_.ListBox1; }
    std::vector<std::string>& AiList() override { return window_.ListBox2; }
    void PumpMessages() override { velmo::PumpMessages(); }

    void TriggerScanStart() override {
        window_.RzStatusPane3->setText(QStringLiteral("Loading of the list of triggers..."));
        velmo::PumpMessages();
    }
    void TriggerListReady() override { window_.aitrigger(velmo::Filling::Later); }
    void AiScanStart() override {
        window_.RzStatusPane3->setText(QStringLiteral("Loading of the list of ai's..."));
        velmo::PumpMessages();
    }
    void AiListReady() override { window_.ais(velmo::Filling::Later); }
    void ClosingStep() override {
        velmo::PumpMessages();
        window_.setNameCompletions(window_.ListBox1, window_.ListBox2);
        velmo::PumpMessages();
        window_.RzStatusPane3->setText(QStringLiteral("Idle"));
    }

private:
    TForm1& window_;
};

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(velmo::ApplicationTitle());
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    RzOpenDialog1 = new velmo::FileDialog(velmo::FileDialog::Kind::Open, this);
    RzOpenDialog1->filter = QStringLiteral("Velmo Ai Script File (*.ai)|*.ai");
    RzSaveDialog1 = new velmo::FileDialog(velmo::FileDialog::Kind::Save, this);
    RzSaveDialog1->title = QStringLiteral("Save Script");
    RzSaveDialog1->filter = QStringLiteral("Velmo Ai Script File (*.ai)|*.ai");
    OpenDialog1 = new velmo::FileDialog(velmo::FileDialog::Kind::Open, this);
    OpenDialog1->filter = QStringLiteral("Map|*.map");

    workspace_ = std::make_unique<velmo::Workspace>();
    buildControls();
    buildMenu();
    updateMinimumSize();
    problemsView_ = new velmo::ProblemsView(
        *workspace_, *SynEdit1, *SynEdit2, *ProblemCountPane,
        [this](const QString& text) { showStatusNote(text); }, this);
    // Another map for the pair: the map pane and the map view follow.
    struct MapListener : velmo::Workspace::Listener {
        TForm1* window;
        explicit MapListener(TForm1* w) : window(w) {}
        void MapChanged() override { window->mapChanged(); }
    };
    workspaceListener_ = std::make_unique<MapListener>(this);
    workspace_->AddListener(workspaceListener_.get());
    pair_->setNameChanged([this] { pairNamed(); });
    hoverTips_ = new velmo::HoverTips(
        *workspace_, *SynEdit1, *SynEdit2, [this] { problemsView_->checkNow(); }, this);
    hoverTips_->sources().Add(problemsView_->hoverSource());
    hoverTips_->sources().Add(std::make_shared<velmo::LanguageHover>());
    connect(problemsView_, &velmo::ProblemsView::countChanged, this, &TForm1::layoutStatusBar);
    navigation_ = new velmo::Navigation(*this, *problemsView_);
    Navigate1 = navigation_->menu();
    signatureHelp_ = new velmo::SignatureHelp(*workspace_, *problemsView_, this);
    for (const velmo::ScriptKind file : {velmo::ScriptKind::Ai, velmo::ScriptKind::Level})
        signatureHelp_->keepWith(file, navigation_->contextCompletion(file));
    for (velmo::CompletionList* list : {weapons, triggers, ai})
        signatureHelp_->keepWith(velmo::ScriptKind::Ai, list);
    buildMapView();
    // View ▸ Game: the game the pair is read as.
    View1->addSeparator();
    dialectMenu_ = new velmo::DialectMenu(*View1, *workspace_);
    connect(dialectMenu_, &velmo::DialectMenu::changed, this, [this] {
        problemsView_->checkAgain();
        showChecks();
    });
    connect(problemsView_, &velmo::ProblemsView::checked, this, &TForm1::showChecks);
    showChecks();
    mapLinks_ = new velmo::MapViewLinks(*this, *mapPane_, *problemsView_, *navigation_);
    // One key runs one command: the editors leave the window's keys to it.
    const QKeySequence context = navigation_->contextCompletion(velmo::ScriptKind::Ai)->shortcut();
    velmo::ReleaseTakenKeys(*this, *SynEdit1,
                            {weapons->shortcut(), triggers->shortcut(), ai->shortcut(), context});
    velmo::ReleaseTakenKeys(*this, *SynEdit2, {context});
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    FormCreate();
}

TForm1::~TForm1() {
    workspace_->RemoveListener(workspaceListener_.get());
    // What reads the workspace goes before it: the window's children would
    // go only after its members. The last made first.
    delete mapLinks_;
    mapLinks_ = nullptr;
    delete signatureHelp_;
    signatureHelp_ = nullptr;
    delete navigation_;
    navigation_ = nullptr;
    delete hoverTips_;
    hoverTips_ = nullptr;
    delete problemsView_;
    problemsView_ = nullptr;
}

void TForm1::buildControls() {
    client_ = new ClientArea([this] { layoutClient(); }, this);
    setCentralWidget(client_);

    RzButton3 = CommandButton(QStringLiteral("New Script"), "RzButton3", client_);
    RzButton3->setGeometry(6, 32, 75, 25);
    RzButton1 = CommandButton(QStringLiteral("Open Script"), "RzButton1", client_);
    RzButton1->setGeometry(87, 32, 75, 25);
    RzButton1->setStyleSheet(QLatin1String(kCommandButtonStyle) + QLatin1String(kLightTextStyle));
    RzButton2 = CommandButton(QStringLiteral("Save Script"), "RzButton2", client_);
    RzButton2->setGeometry(168, 32, 75, 25);

    RzStatusPane1 = new QLabel(client_);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    RzStatusPane1->setGeometry(249, 37, 545, 20);

    Button1 = new QPushButton(QStringLiteral("Open Map"), client_);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFocusPolicy(Qt::TabFocus);

    RzPanel1 = new QFrame(client_);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    RzSplitter1 = new BumpSplitter(Qt::Horizontal, RzPanel1);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setHandleWidth(6);
    RzSplitter1->setChildrenCollapsible(false);
    SynEdit1 = new ScriptEditor(ScriptEditor::AiScriptSettings(), RzSplitter1);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    SynEdit2 = new ScriptEditor(ScriptEditor::LevelScriptSettings(), RzSplitter1);
    SynEdit2->setObjectName(QStringLiteral("SynEdit2"));
    RzSplitter1->addWidget(SynEdit1);
    RzSplitter1->addWidget(SynEdit2);
    // The left pane keeps its width; the right one takes every change.
    RzSplitter1->setStretchFactor(0, 0);
    RzSplitter1->setStretchFactor(1, 1);

    RzStatusBar1 = new StatusBar([this] { layoutStatusBar(); }, this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(true);
    RzStatusBar1->setFixedHeight(kStatusBarHeight);
    // The panes sit at fixed places from the bar's left edge, the modified
    // marker first: as plain children, not items of the bar's own layout,
    // which would put a margin before them and a gap between them.
    RzStatusPane2 = new QLabel(RzStatusBar1);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    RzStatusPane2->setGeometry(0, 0, 100, kStatusBarHeight);
    RzStatusPane3 = new QLabel(RzStatusBar1);
    RzStatusPane3->setObjectName(QStringLiteral("RzStatusPane3"));
    RzStatusPane3->setGeometry(100, 0, 285, kStatusBarHeight);
    // The notes of commands take the rest of the bar; a long note is cut off
    // rather than widening the window.
    RzStatusPane4 = new QLabel(RzStatusBar1);
    RzStatusPane4->setObjectName(QStringLiteral("RzStatusPane4"));
    // The checker's count of problems stands at the bar's right end, after
    // the map the checks use.
    ProblemCountPane = new QLabel(RzStatusBar1);
    ProblemCountPane->setObjectName(QStringLiteral("ProblemCountPane"));
    ChecksPane1 = new QLabel(RzStatusBar1);
    ChecksPane1->setObjectName(QStringLiteral("ChecksPane1"));
    for (QLabel* pane :
         {RzStatusPane2, RzStatusPane3, RzStatusPane4, ChecksPane1, ProblemCountPane})
        pane->setIndent(kStatusPaneIndent);
    setStatusBar(RzStatusBar1);

    connect(RzButton3, &QPushButton::clicked, this, &TForm1::RzButton3Click);
    connect(RzButton1, &QPushButton::clicked, this, &TForm1::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TForm1::RzButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(SynEdit1, &ScriptEditor::changed, this, &TForm1::SynEdit1Change);
    connect(SynEdit2, &ScriptEditor::changed, this, &TForm1::SynEdit2Change);
    for (ScriptEditor* editor : {SynEdit1, SynEdit2}) {
        connect(editor, &ScriptEditor::statusNote, this, &TForm1::showStatusNote);
        // A note tells of the text as it was: it goes when the text changes.
        connect(editor, &ScriptEditor::changed, this, [this] { showStatusNote(QString()); });
        connect(editor, &ScriptEditor::replaced, this, [this] { showStatusNote(QString()); });
    }

    weapons =
        new velmo::CompletionList(SynEdit1, QKeySequence(QStringLiteral("Ctrl+Shift+W")), this);
    weapons->setLeftMargin(1);
    weapons->setItems(WeaponEntries());
    triggers =
        new velmo::CompletionList(SynEdit1, QKeySequence(QStringLiteral("Ctrl+Shift+T")), this);
    triggers->setLeftMargin(2);
    ai = new velmo::CompletionList(SynEdit1, QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
    ai->setLeftMargin(2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SynEdit1->setContextMenu(PopupMenu1);

    client_->resize(kClientWidth, kClientHeight - kStatusBarHeight);
    layoutClient();
    RzSplitter1->setSizes({340, 421});

    pair_ = std::make_unique<velmo::OpenPair>(*SynEdit1, *SynEdit2, *RzStatusPane1, *RzStatusPane2);

    auto* drop = new velmo::FileDrop([this] { return acceptsFiles(); },
                                     [this](const QStringList& files) { openFiles(files); }, this);
    drop->watch(this);
    drop->watch(SynEdit1->viewport());
    drop->watch(SynEdit2->viewport());
}

void TForm1::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = File1->addAction(QStringLiteral("&New"));
    New1->setObjectName(QStringLiteral("New1"));
    New1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = File1->addAction(QStringLiteral("&Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Recent1 = new velmo::RecentMenu(
        QStringLiteral("&Recent"), [this](const QString& path) { openRecent(path); }, File1);
    File1->addMenu(Recent1);
    Save1 = File1->addAction(QStringLiteral("&Save"));
    Save1->setObjectName(QStringLiteral("Save1"));
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas1 = File1->addAction(QStringLiteral("Save &as"));
    Saveas1->setObjectName(QStringLiteral("Saveas1"));
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(Saveas1, &QAction::triggered, this, &TForm1::Saveas1Click);
    // Exit closes the window, which passes through the close query.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    editMenu_ =
        std::make_unique<velmo::EditMenu>(*MainMenu1, *SynEdit1, *SynEdit2, *client_,
                                          [this](const QString& text) { showStatusNote(text); });
    Edit1 = editMenu_->menu();
    editMenu_->addCompletionItem(QStringLiteral("&Weapon Names"), "CompleteWeapons1", *weapons);
    editMenu_->addCompletionItem(QStringLiteral("Tr&igger Names"), "CompleteTriggers1", *triggers);
    editMenu_->addCompletionItem(QStringLiteral("AI Na&mes"), "CompleteAi1", *ai);
    FindBar1 = editMenu_->findBar();
    connect(FindBar1, &velmo::FindBar::shownChanged, this, [this] {
        updateMinimumSize();
        layoutClient();
    });
}

void TForm1::buildMapView() {
    mapPane_ = new velmo::MapPane;
    MapDock1 = new QDockWidget(QStringLiteral("Map"), this);
    MapDock1->setObjectName(QStringLiteral("MapDock1"));
    MapDock1->setWidget(mapPane_);
    MapDock1->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, MapDock1);
    MapDock1->hide();
    // The first time it shows, the pane takes two fifths of the window.
    connect(MapDock1, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown && !mapDockSized_) {
            mapDockSized_ = true;
            // Once the window has laid out its docks.
            QTimer::singleShot(0, this, [this] {
                resizeDocks({MapDock1}, {std::max(360, width() * 2 / 5)}, Qt::Horizontal);
            });
        }
    });
    // File, Edit, View, Navigate.
    View1 = new QMenu(QStringLiteral("&View"), MainMenu1);
    View1->setObjectName(QStringLiteral("View1"));
    MainMenu1->insertMenu(Navigate1->menuAction(), View1);
    // An action of the window's own: the dock's toggle action has no key
    // while the dock is hidden.
    MapView1 = new QAction(QStringLiteral("&Map View"), this);
    MapView1->setObjectName(QStringLiteral("MapView1"));
    MapView1->setCheckable(true);
    MapView1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addAction(MapView1);
    connect(MapView1, &QAction::toggled, MapDock1, &QDockWidget::setVisible);
    connect(MapDock1->toggleViewAction(), &QAction::toggled, MapView1, &QAction::setChecked);
    View1->addAction(MapView1);
    ExportMapView1 = new QAction(QStringLiteral("Export &Map View..."), File1);
    ExportMapView1->setObjectName(QStringLiteral("ExportMapView1"));
    File1->insertAction(N1, ExportMapView1);
    connect(ExportMapView1, &QAction::triggered, this, &TForm1::exportMapView);
    const QString key = QStringLiteral("view/mapView");
    const auto settings = [] {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmo"),
                         QStringLiteral("velmo"));
    };
    if (settings().value(key, false).toBool())
        MapView1->setChecked(true);
    connect(MapView1, &QAction::toggled, this,
            [key, settings](bool shown) { settings().setValue(key, shown); });
}

void TForm1::showMapInPane() {
    if (!mapPane_)
        return;
    const velmo::PairMap* map = workspace_->Map();
    if (map == nullptr || !map->bytes) {
        mapPane_->view()->clearMap();
        return;
    }
    mapPane_->view()->setMap(map->bytes, map->bytes->Bytes(), map->entities);
}

void TForm1::mapChanged() {
    if (navigation_ != nullptr)
        navigation_->mapChanged();
    showChecks();
    showMapInPane();
}

void TForm1::showChecks() {
    const bool extended = workspace_->dialect() == velmo::Dialect::Extended;
    checksGame_ = extended ? QStringLiteral("Extended game") : QStringLiteral("Original game");
    QString tip = (extended ? QStringLiteral("The checks read the pair as the extended game")
                            : QStringLiteral("The checks read the pair as the original game")) +
                  QStringLiteral(": ") + velmo::FromBytes(workspace_->DialectReason());
    const velmo::PairMap* map = workspace_->Map();
    checksMap_.clear();
    if (map == nullptr) {
        tip += QStringLiteral("\nNo map goes with the pair");
    } else {
        const QString path = velmo::FromLocalPath(map->path);
        checksMap_ = path.isEmpty() ? QStringLiteral("a map") : QFileInfo(path).fileName();
        tip += (workspace_->MapChosen()
                    ? QStringLiteral("\nThe checks use the map chosen for the pair")
                    : QStringLiteral("\nThe checks use the map beside the pair")) +
               (path.isEmpty() ? QString() : QStringLiteral(": ") + path);
    }
    ChecksPane1->setToolTip(tip);
    layoutStatusBar();
}

void TForm1::exportMapView() {
    velmo::RunCommand([this] {
        velmo::FileDialog dialog(velmo::FileDialog::Kind::Save, this);
        dialog.title = QStringLiteral("Export Map View");
        dialog.filter = QStringLiteral("SVG picture (*.svg)|*.svg|PNG picture (*.png)|*.png");
        if (!dialog.Execute())
            return;
        QString name = dialog.fileName;
        if (!name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) &&
            !name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            name += QStringLiteral(".svg");
        const QString error = mapPane_->view()->exportTo(name);
        if (!error.isEmpty())
            throw velmo::Failure(error.toStdString());
    });
}

void TForm1::layoutStatusBar() {
    // The notes pane runs from the scanner's pane to the count of problems,
    // which is as wide as its text and ends at the size grip.
    const int countWidth =
        ProblemCountPane->text().isEmpty() ? 0 : ProblemCountPane->sizeHint().width() + 8;
    const int countLeft = std::max(kNotesLeft, RzStatusBar1->width() - kGripWidth - countWidth);
    // What the checks use takes what the notes leave, up to its widest: the
    // game whole, the map's name cut where room is short.
    const int room = countLeft - kNotesLeft - kMinNotesWidth - kCountGap - 8;
    const QFontMetrics metrics = ChecksPane1->fontMetrics();
    QString checks = checksGame_;
    if (!checksMap_.isEmpty()) {
        const QString joint = QStringLiteral(" \u00b7 ");
        const int left =
            std::clamp(room, 0, kChecksPaneWidth) - metrics.horizontalAdvance(checksGame_ + joint);
        checks += joint + metrics.elidedText(checksMap_, Qt::ElideMiddle,
                                             std::max(left, kMinChecksMapWidth));
    }
    ChecksPane1->setText(checks);
    const int mapWidth = checks.isEmpty() ? 0 : ChecksPane1->sizeHint().width() + 8;
    const int mapLeft = std::max(kNotesLeft, countLeft - mapWidth);
    // A gap keeps a cut-off note apart from the map and the count.
    RzStatusPane4->setGeometry(kNotesLeft, 0, std::max(0, mapLeft - kNotesLeft - kCountGap),
                               kStatusBarHeight);
    ChecksPane1->setGeometry(mapLeft, 0, countLeft - mapLeft, kStatusBarHeight);
    ProblemCountPane->setGeometry(countLeft, 0, countWidth, kStatusBarHeight);
}

void TForm1::updateMinimumSize() {
    // The top row's controls stay where they stand, so the window is at
    // least as wide as they reach, with the margin of the design; the find
    // bar and the status bar's panes need their room too.
    constexpr int kMargin = 6;
    int width = 0;
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{RzButton3, RzButton1, RzButton2, RzStatusPane1})
        width = std::max(width, control->geometry().right() + 1 + kMargin);
    width = std::max(width, FindBar1->minimumSizeHint().width() + 16);
    width = std::max(width, kNotesLeft + kMinNotesWidth + kCountGap +
                                ChecksPane1->fontMetrics().horizontalAdvance(
                                    QStringLiteral("Extended game \u00b7 ")) +
                                kMinChecksMapWidth + 8 +
                                ProblemCountPane->fontMetrics().horizontalAdvance(
                                    QStringLiteral("9999 errors, 9999 warnings")) +
                                8 + kGripWidth);
    // The editors keep a few lines below the top row, the find bar above
    // them while it shows.
    constexpr int kPanelMinHeight = 110;
    const int barHeight = FindBar1->isHidden() ? 0 : FindBar1->sizeHint().height() + 3;
    client_->setMinimumSize(width, 63 + kPanelMinHeight + 6 + barHeight);
}

void TForm1::layoutClient() {
    // Anchoring: "Open Map" keeps its distance to the right edge, the panel
    // follows all four edges, everything else stays where it is.
    const int width = client_->width();
    const int height = client_->height();
    Button1->setGeometry(width - 83, 8, 75, 25);
    // The find bar, while shown, takes its height from the panel's bottom.
    // Hidden, it keeps the place it would take, so that its controls are laid
    // out at their full size before it first shows.
    const int barHeight = FindBar1 != nullptr ? FindBar1->sizeHint().height() + 3 : 0;
    const bool barShown = FindBar1 != nullptr && !FindBar1->isHidden();
    const int panelHeight = std::max(0, height - 69 - (barShown ? barHeight : 0));
    RzPanel1->setGeometry(8, 63, std::max(0, width - 16), panelHeight);
    if (FindBar1 != nullptr) {
        const int shownPanelHeight = std::max(0, height - 69 - barHeight);
        FindBar1->setGeometry(8, 63 + shownPanelHeight + 3, std::max(0, width - 16), barHeight - 3);
        if (!barShown && FindBar1->layout() != nullptr)
            FindBar1->layout()->activate();
    }
    RzSplitter1->setGeometry(8, 8, std::max(0, RzPanel1->width() - 17),
                             std::max(0, RzPanel1->height() - 17));
}

void TForm1::showCentred() {
    show();
    if (const QScreen* screen = this->screen())
        velmo::CentreWindow(*this, screen->availableGeometry());
}

void TForm1::FormCreate() {
    GetRegisteredOwner(AuthorName);
}

void TForm1::FormShow() {}

void TForm1::FormCloseQuery(bool& canClose) {
    ConfirmationStep();
    canClose = MayProceed;
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    velmo::RunCommand([&] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window restored from minimised gets a show event of the window
    // system's too; FormShow belongs to the program's own shows.
    if (event->spontaneous())
        return;
    // The keys go to an editor, never to a button: the left one unless the
    // right one had them.
    if (focusWidget() != SynEdit2)
        SynEdit1->setFocus(Qt::OtherFocusReason);
    FormShow();
}

void TForm1::ConfirmationStep() {
    if (ScriptModified) {
        Form2->exec();
        return;
    }
    MayProceed = true;
}

void TForm1::setScriptModified(bool modified) {
    pair_->markModified(modified);
}

void TForm1::showStatusNote(const QString& text) {
    RzStatusPane4->setText(text);
    // A long note (a problem's message) is cut off in the pane; its tip
    // holds it whole.
    RzStatusPane4->setToolTip(text);
}

const std::vector<std::string>& TForm1::WeaponEntries() {
    static const std::vector<std::string> entries{
        "weapon_mp40", "weapon_fg42",     "weapon_knife", "weapon_luger",
        "weapon_sten", "weapon_thompson", "weapon_colt",  "weapon_flamethrower"};
    return entries;
}

void TForm1::emptyNameCompletions() {
    triggers->clearItems();
    ai->clearItems();
    chooseMap(nullptr);
}

const velmo::EntityIndex* TForm1::mapEntities() const {
    return workspace_->Entities();
}

void TForm1::chooseMap(std::shared_ptr<const velmo::PairMap> map) {
    ++indexToken_;
    mapRoad_.reset();
    workspace_->ChooseMap(std::move(map));
}

void TForm1::setMapEntities(std::optional<velmo::EntityIndex> entities) {
    if (!entities) {
        chooseMap(nullptr);
        return;
    }
    auto map = std::make_shared<velmo::PairMap>();
    map->entities = std::move(*entities);
    chooseMap(std::move(map));
}

void TForm1::entitiesRead(unsigned token) {
    if (token != indexToken_ || !mapRoad_)
        return;
    // Read by now: the index's thread has ended or is ending.
    const std::unique_ptr<velmo::MapRoad> road = std::move(mapRoad_);
    try {
        workspace_->ChooseMap(road->TakeEntities());
    } catch (...) {
        // Told as the commands tell their failures.
        workspace_->ChooseMap(nullptr);
        const std::exception_ptr failure = std::current_exception();
        velmo::RunCommand([&] { std::rethrow_exception(failure); });
    }
}

void TForm1::pairNamed() {
    const std::string aiPath = velmo::LocalPath(ScriptFileName);
    workspace_->SetPairPath(aiPath);
    if (dialectMenu_)
        dialectMenu_->pairNamed(aiPath);
    const std::string beside = velmo::MapBesidePair(aiPath);
    if (besideMap_ && besideMap_->path() == beside)
        return;
    besideMap_.reset();
    if (beside.empty()) {
        workspace_->SetBesideMap(nullptr);
        return;
    }
    besideMap_ = std::make_unique<velmo::BesideMapReading>(
        beside, this,
        [this](std::shared_ptr<const velmo::PairMap> map, std::exception_ptr failure) {
            besideMap_.reset();
            workspace_->SetBesideMap(std::move(map));
            // Not the user's choice: a note, not an error box.
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& error) {
                    showStatusNote(QStringLiteral("The map beside the pair cannot be read: %1")
                                       .arg(QString::fromLocal8Bit(error.what())));
                }
            }
        },
        true);
}

void TForm1::setNameCompletions(const std::vector<std::string>& triggerNames,
                                const std::vector<std::string>& aiNames) {
    triggers->setItems(triggerNames);
    velmo::PumpMessages();
    ai->setItems(aiNames);
}

void TForm1::emptyContextMenu() {
    velmo::EmptyMenu(*PopupMenu1);
}

QByteArray TForm1::EntryName(const QAction* entry) {
    return velmo::EntryName(entry);
}

void TForm1::buildSubmenu(const QString& head, const std::vector<std::string>& names,
                          void (TForm1::*insert)(QAction*), velmo::Filling filling) {
    velmo::AppendNameSubmenu(
        *PopupMenu1, head, names, [this, insert](QAction* entry) { (this->*insert)(entry); },
        velmo::PumpMessages, filling);
}

void TForm1::aitrigger(velmo::Filling filling) {
    buildSubmenu(QStringLiteral("Ai_Trigger  "), ListBox1, &TForm1::onitemclick, filling);
}

void TForm1::ais(velmo::Filling filling) {
    buildSubmenu(QStringLiteral("alertentity  "), ListBox2, &TForm1::onAlertclick, filling);
}

bool TForm1::contextMenuFilled() const {
    return velmo::SubmenusFilled(*PopupMenu1);
}

void TForm1::onitemclick(QAction* entry) {
    SynEdit1->replaceSelectionText("trigger " + EntryName(entry));
    SynEdit1->replaceSelectionText(" {");
    SynEdit1->replaceSelectionText(" ");
    SynEdit1->replaceSelectionText("}");
}

void TForm1::onAlertclick(QAction* entry) {
    SynEdit1->replaceSelectionText("alertentity " + EntryName(entry));
}

void TForm1::setScanRunning(bool running) {
    for (QWidget* command : std::initializer_list<QWidget*>{Button1, RzButton3, RzButton1})
        command->setEnabled(!running);
    New1->setEnabled(!running);
    Open1->setEnabled(!running);
    Recent1->setEnabled(!running);
}

void TForm1::RzButton1Click() {
    ConfirmationStep();
    if (!MayProceed)
        return;
    if (!RzOpenDialog1->Execute())
        return;
    openPair(RzOpenDialog1->fileName);
}

void TForm1::openScriptNamed(const QString& name) {
    ConfirmationStep();
    if (!MayProceed)
        return;
    openPair(name);
}

void TForm1::openPair(const QString& name) {
    velmo::RunCommand([this, name] {
        if (pair_->open(name))
            emptyNameCompletions();
    });
}

void TForm1::Open1Click() {
    RzButton1Click();
}

void TForm1::RzButton2Click() {
    velmo::RunCommand([this] {
        if (!ScriptFileName.isEmpty()) {
            if (!pair_->save())
                return;
        } else {
            const std::optional<QString> name = pair_->writeUnderChosenName(*RzSaveDialog1);
            if (!name)
                return;
            pair_->adoptName(*name);
        }
        pair_->markModified(false);
    });
}

void TForm1::Save1Click() {
    RzButton2Click();
}

void TForm1::Saveas1Click() {
    velmo::RunCommand([this] {
        if (const std::optional<QString> name = pair_->writeUnderChosenName(*RzSaveDialog1))
            pair_->adoptName(*name);
    });
}

void TForm1::RzButton3Click() {
    ConfirmationStep();
    if (!MayProceed)
        return;
    Form3->show();
    hide();
}

void TForm1::New1Click() {
    RzButton3Click();
}

void TForm1::SynEdit1Change() {
    pair_->markModified(true);
}

void TForm1::SynEdit2Change() {
    pair_->markModified(true);
}

void TForm1::Button1Click() {
    runOpenMap([this] {
        if (OpenDialog1->Execute())
            scanMapFile(OpenDialog1->fileName);
    });
}

void TForm1::openMapNamed(const QString& path) {
    runOpenMap([this, path] { scanMapFile(path); });
}

void TForm1::runOpenMap(const std::function<void()>& command) {
    const velmo::SingleRun run(openMapRunning_);
    if (!run.entered())
        return;
    // The commands go off before anything lets messages run (the dialog, the
    // reading of the map), so a click made meanwhile, the second one of a
    // double click included, finds them off.
    setScanRunning(true);
    struct ScanEnd {
        TForm1* window;
        ~ScanEnd() { window->setScanRunning(false); }
    } scanEnd{this};
    command();
}

void TForm1::scanMapFile(const QString& path) {
    emptyContextMenu();
    // The earlier map is let go of on the reading's thread: unmapping it
    // takes a while.
    velmo::MapLines earlierLines = std::move(Memo1);
    std::unique_ptr<velmo::MapRoad> earlierRoad = std::move(mapRoad_);
    Memo1.clear();
    ListBox1.clear();
    ListBox2.clear();
    chooseMap(nullptr);
    const unsigned token = indexToken_;
    bool scanned = false;
    velmo::RunCommand([&, this, path] {
        const std::string localPath = velmo::LocalPath(path);
        // The map is read and walked on other threads while the window
        // answers; the status tells of the trigger list meanwhile, which that
        // reading is the most of. A reading that fails leaves the status as
        // it was.
        const QString status = RzStatusPane3->text();
        RzStatusPane3->setText(QStringLiteral("Loading of the list of triggers..."));
        // The entities, which the checks, the navigation and the map view
        // use, are read once the scan has ended, on threads of their own,
        // and come on a later turn of the event loop, after "Idle".
        std::unique_ptr<velmo::MapRoad> road;
        try {
            velmo::RunWhileAnswering([&] {
                earlierLines.clear();
                earlierRoad.reset();
            });
            road = std::make_unique<velmo::MapRoad>(localPath, this,
                                                    [this, token] { entitiesRead(token); });
        } catch (...) {
            RzStatusPane3->setText(status);
            throw;
        }
        Memo1 = road->TakeLines();
        mapRoad_ = std::move(road);
        velmo::RecentFiles::Remember(path);
        velmo::PumpMessages();
        OpenMapFrontEnd frontEnd(*this);
        velmo::MapScanner(frontEnd).ScanMap();
        scanned = true;
    });
    // The entities of a map whose scan failed are not read; nor are those
    // of one that something else dropped meanwhile.
    if (token == indexToken_ && mapRoad_) {
        if (scanned)
            mapRoad_->StartEntities();
        else
            mapRoad_.reset();
    }
    // The submenus' entries, and the deleting of the earlier ones, follow
    // on the next turns of the event loop, a failure or not.
    velmo::StartFillingSubmenus(*PopupMenu1);
}

bool TForm1::acceptsFiles() const {
    return !openMapRunning_ && isVisible();
}

void TForm1::openFiles(const QStringList& files) {
    velmo::OpenFiles(*this, files, QDir::currentPath());
}

void TForm1::openRecent(const QString& path) {
    if (acceptsFiles())
        openFiles({path});
}
