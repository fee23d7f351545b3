#pragma once

#include "geometry/ViewLogic.h"
#include "language/Kinds.h"
#include "maplink/MapLinks.h"
#include "workspace/Workspace.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class TForm1;

namespace velmo {

class MapPane;
class Navigation;
class ProblemsView;

// The map view linked to the scripts in the main window (the plain work is
// maplink/'s):
//  - a click on a mark goes to the entity's block, or lists the lines that
//    name it, or says that none does;
//  - the caret on a block's name or a name lights its mark and brings it
//    into view, and the route of the event it stands in shows;
//  - the checker's problems about an entity ring its mark;
//  - the side lists: the names the pair gives that the map lacks (a row
//    goes to the first line that gives it) and the entities of the script
//    kinds that no script names.
// Typing stays quick: the caret is followed at once while the texts are
// read, else after the pause in which the checker reads them; the side
// lists are made after that pause on a thread of their own, from copies of
// the texts. Nothing is done while the pane is hidden; it catches up when
// it shows.
class MapViewLinks : public QObject {
    Q_OBJECT

public:
    MapViewLinks(TForm1& window, MapPane& pane, ProblemsView& problems, Navigation& navigation);
    ~MapViewLinks() override;

    // What the view shows now (for tests).
    std::optional<std::size_t> litEntity() const { return lit_; }
    const Route& route() const { return route_; }
    // The side lists: all that were found, and the rows shown of the names.
    const SideLists& sideLists() const { return walked_; }
    const std::vector<MissingName>& missingRows() const { return rows_; }
    // Whether side lists are being made or wait for the pause.
    bool sideListsPending() const { return sideJob_.joinable() || sideDue_; }

signals:
    // New side lists are in the pane.
    void sideListsShown();

private:
    class Listener;
    bool active() const;
    // Whether the workspace's problems are those of the texts now.
    bool problemsCurrent() const;
    void caretMoved(ScriptKind file);
    void followCaret();
    void markClicked(std::size_t entity);
    void missingNameActivated(const QByteArray& name);
    void refreshProblems();
    // The problems ring their marks a part at a time, a turn of the event
    // loop each, so that many problems never hold the window up.
    void ringStep();
    void updateExtras();
    void textsChanged();
    void mapChanged();
    void paneShown();
    void startSideLists();
    void sideListsArrived(unsigned token, SideLists lists, MissingNameSet listed);
    void showSideLists();

    TForm1& window_;
    MapPane& pane_;
    ProblemsView& problems_;
    Navigation& navigation_;
    Workspace& workspace_;
    std::unique_ptr<Listener> listener_;
    ScriptKind caretFile_ = ScriptKind::Ai;
    QTimer followTimer_;
    QTimer problemsTimer_;
    QTimer sideTimer_;
    std::optional<std::size_t> lit_;
    Route route_;
    // What the side lists were made of, and whether they are older than
    // the texts, the map or the problems.
    SideLists walked_;
    MissingNameSet listed_;           // the names of walked_.missing
    std::vector<MissingName> extras_; // the checker's, besides walked_
    std::vector<MissingName> rows_;   // the rows shown of the names
    bool sideDue_ = true;
    unsigned sideToken_ = 0;
    std::thread sideJob_;
    std::thread dropJob_; // frees lists that were replaced
    bool problemsDue_ = true;
    // Grows when the problems or the map change.
    std::uint64_t problemsRevision_ = 0;
    struct Rings {
        std::uint64_t revision = 0;
        int file = 0;
        std::size_t next = 0;
        std::vector<EntityProblem> found;
        ProblemMissingNames names;
    };
    Rings rings_;
    // The checker's verdicts on names, of the problems of this revision.
    ProblemMissingNames checkerNames_;
    std::uint64_t checkerRevision_ = 0;
    QTimer ringTimer_;
    QTimer showTimer_;
};

} // namespace velmo
