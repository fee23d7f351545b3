#pragma once

#include "app/FileDialog.h"
#include "editing/NameMenu.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"
#include "workspace/Workspace.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class ScriptEditor;
namespace velmo {
class CompletionList;
class DialectMenu;
class EditMenu;
class HoverTips;
class FindBar;
class BesideMapReading;
class MapPane;
class MapRoad;
class MapViewLinks;
class Navigation;
class OpenPair;
class ProblemsView;
class RecentMenu;
class SignatureHelp;
} // namespace velmo

// The main window: the script pair's two editors side by side under a row of
// command buttons, the file-name pane, the status bar and the File menu. It
// also keeps, hidden, the map's lines and the two name lists of the last scan.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window centred on the screen.
    void showCentred();

    // Runs the confirmation step: asks through Form2 when the pair has
    // unsaved changes, and leaves the answer in MayProceed.
    void ConfirmationStep();
    // The open script pair: its name, its modified state and its files.
    velmo::OpenPair& pair() const { return *pair_; }
    // Sets ScriptModified and the modified marker together.
    void setScriptModified(bool modified);
    // Shows a command's note (a search that wrapped around, nothing found)
    // in the status bar's last pane; the empty text clears it. A note goes
    // when the text of either editor changes.
    void showStatusNote(const QString& text);

    // --- Opening from outside the dialogs: the command line, a drop, Recent
    // The Open Script command without its dialog: the confirmation step,
    // then the pair that `name` (an ".ai" or ".script" path) stands for.
    void openScriptNamed(const QString& name);
    // The Open Map command without its dialog, on the map at `path`.
    void openMapNamed(const QString& path);
    // Opens the files as the command line does (relative to the current folder).
    void openFiles(const QStringList& files);
    // Files may be opened now: the window is shown and no scan runs.
    bool acceptsFiles() const;
    // Empties the completion lists of trigger and AI names, and forgets the
    // map's entities with them: the pair no longer goes with that map.
    void emptyNameCompletions();
    // Gives the completion lists copies of these names.
    void setNameCompletions(const std::vector<std::string>& triggerNames,
                            const std::vector<std::string>& aiNames);

    // --- The pair and the map that goes with it, in the workspace beneath
    // the windows: the map chosen by Open Map or the wizard while the pair is
    // open, else the one beside the pair's ".ai"
    velmo::Workspace& workspace() const { return *workspace_; }
    // The entities of the map the checks use; null while none goes with the
    // pair.
    const velmo::EntityIndex* mapEntities() const;
    // The map chosen for the pair (null: none chosen); forgets one still
    // being read. The pair is checked again.
    void chooseMap(std::shared_ptr<const velmo::PairMap> map);
    // The same with only entities, as a map without a file (for tests).
    void setMapEntities(std::optional<velmo::EntityIndex> entities);
    // Whether the entities of a map are still being read (Open Map's, or the
    // one beside the pair): they come on a later turn of the event loop.
    bool mapEntitiesComing() const { return mapRoad_ != nullptr || besideMap_ != nullptr; }

    // The checker's problems in the editors, and the Navigate menu.
    velmo::ProblemsView& problemsView() const { return *problemsView_; }
    // The tips over the editors, and their sources.
    velmo::HoverTips& hoverTips() const { return *hoverTips_; }
    velmo::Navigation& navigation() const { return *navigation_; }
    velmo::SignatureHelp& signatureHelp() const { return *signatureHelp_; }

    // --- The map-object context menu of SynEdit1
    // Removes every entry, the two submenus with theirs.
    void emptyContextMenu();
    // Appends the trigger submenu, one entry per name of ListBox1.
    void aitrigger(velmo::Filling filling = velmo::Filling::AtOnce);
    // Appends the alertentity submenu, one entry per name of ListBox2.
    void ais(velmo::Filling filling = velmo::Filling::AtOnce);
    // Whether both submenus have all their entries: Open Map fills them
    // after it shows "Idle".
    bool contextMenuFilled() const;
    // Insert a trigger block head or an AI reference for the chosen entry.
    void onitemclick(QAction* entry);
    void onAlertclick(QAction* entry);
    // The name a menu entry inserts, byte for byte.
    static QByteArray EntryName(const QAction* entry);

    // --- Visible controls
    QPushButton* RzButton3 = nullptr; // "New Script"
    QPushButton* RzButton1 = nullptr; // "Open Script"
    QPushButton* RzButton2 = nullptr; // "Save Script"
    QLabel* RzStatusPane1 = nullptr;  // the file-name pane
    QPushButton* Button1 = nullptr;   // "Open Map"
    QFrame* RzPanel1 = nullptr;
    QSplitter* RzSplitter1 = nullptr;
    ScriptEditor* SynEdit1 = nullptr; // the AI script (".ai")
    ScriptEditor* SynEdit2 = nullptr; // the level script (".script")
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;    // the modified marker
    QLabel* RzStatusPane3 = nullptr;    // the map scanner's activity
    QLabel* RzStatusPane4 = nullptr;    // the notes of commands
    QLabel* ProblemCountPane = nullptr; // the checker's count of problems
    QLabel* ChecksPane1 = nullptr;      // the game and the map the checks use

    // Find and replace, a bar between the editors and the status bar.
    velmo::FindBar* FindBar1 = nullptr;

    // --- The File menu
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    velmo::RecentMenu* Recent1 = nullptr; // the last pairs and maps
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    // The Navigate menu (its items are the navigation's)
    QMenu* Navigate1 = nullptr;

    // --- The map view: a pane beside the editors, shown and hidden from the
    // View menu (remembered across runs), fed the map the window has
    QMenu* View1 = nullptr;
    QAction* MapView1 = nullptr;
    velmo::DialectMenu& dialectMenu() const { return *dialectMenu_; }
    QAction* ExportMapView1 = nullptr; // in the File menu
    QDockWidget* MapDock1 = nullptr;
    velmo::MapPane* mapPane() const { return mapPane_; }
    // The links between the map view and the scripts.
    velmo::MapViewLinks& mapLinks() const { return *mapLinks_; }

    // --- The Edit menu (its items are members of editMenu())
    QMenu* Edit1 = nullptr;
    velmo::EditMenu& editMenu() const { return *editMenu_; }

    // --- Hidden working storage: the map's lines and the last scan's names
    velmo::MapLines Memo1;
    std::vector<std::string> ListBox1; // trigger names
    std::vector<std::string> ListBox2; // AI names

    QMenu* PopupMenu1 = nullptr;

    // --- Completion lists of SynEdit1
    velmo::CompletionList* weapons = nullptr;  // Ctrl+Shift+W, fixed entries
    velmo::CompletionList* triggers = nullptr; // Ctrl+Shift+T, the last scan's triggers
    velmo::CompletionList* ai = nullptr;       // Ctrl+Shift+A, the last scan's AI names

    // The weapon names offered by `weapons`, in their order.
    static const std::vector<std::string>& WeaponEntries();

    // --- File dialogs
    velmo::FileDialog* RzOpenDialog1 = nullptr;
    velmo::FileDialog* RzSaveDialog1 = nullptr;
    velmo::FileDialog* OpenDialog1 = nullptr;

signals:
    // The window has closed, which ends the program.
    void closed();

public slots:
    void FormCreate();
    void FormShow();
    // Asked before the window closes; `canClose` says whether it may.
    void FormCloseQuery(bool& canClose);

    void RzButton1Click();
    void Open1Click();
    void RzButton2Click();
    void Save1Click();
    void Saveas1Click();
    void RzButton3Click();
    void New1Click();
    void SynEdit1Change();
    void SynEdit2Change();
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Appends a submenu of the names, each entry inserting through `insert`.
    void buildSubmenu(const QString& head, const std::vector<std::string>& names,
                      void (TForm1::*insert)(QAction*), velmo::Filling filling);
    // Runs `command` as Open Map: once at a time, with the commands that
    // would change the map's lists off until it ends.
    void runOpenMap(const std::function<void()>& command);
    // The map of Open Map number `token` has its entities, or failed.
    void entitiesRead(unsigned token);
    // The pair took another name or none: the map beside it is read anew.
    void pairNamed();
    // Another map goes with the pair: the map view and the checks' pane follow.
    void mapChanged();
    // The checks' pane says which game and which map the checks use.
    void showChecks();
    // Commands that would change the map's lists or the script are off while
    // a scan runs, so no second scan empties the lists under the first.
    void setScanRunning(bool running);

    // The work of Open Script once the name is chosen.
    void openPair(const QString& name);
    // The work of Open Map once the map is chosen: the lists and the menu
    // emptied, the map read, scanned and its names handed on.
    void scanMapFile(const QString& path);
    void openRecent(const QString& path);

    void buildControls();
    void buildMenu();
    void buildMapView();
    // The map view shows the map the checks use.
    void showMapInPane();
    void exportMapView();
    void layoutClient();
    // The least size at which every control shows whole.
    void updateMinimumSize();
    void layoutStatusBar();

    QWidget* client_ = nullptr;
    std::unique_ptr<velmo::Workspace> workspace_;
    std::unique_ptr<velmo::Workspace::Listener> workspaceListener_;
    std::unique_ptr<velmo::OpenPair> pair_;
    // The map Open Map reads, whose entities come after its lines, and the
    // number of that Open Map: entities that come after another change of
    // the map are dropped.
    std::unique_ptr<velmo::MapRoad> mapRoad_;
    unsigned indexToken_ = 0;
    // The map beside the pair, being read.
    std::unique_ptr<velmo::BesideMapReading> besideMap_;
    // What the checks use, as the pane says it when it has room.
    QString checksGame_;
    QString checksMap_;
    velmo::ProblemsView* problemsView_ = nullptr;
    velmo::HoverTips* hoverTips_ = nullptr;
    velmo::DialectMenu* dialectMenu_ = nullptr;
    velmo::Navigation* navigation_ = nullptr;
    velmo::SignatureHelp* signatureHelp_ = nullptr;
    velmo::MapPane* mapPane_ = nullptr;
    velmo::MapViewLinks* mapLinks_ = nullptr;
    bool mapDockSized_ = false;
    bool openMapRunning_ = false;
    // Goes before the editors, whose focus and state it follows.
    std::unique_ptr<velmo::EditMenu> editMenu_;
};
