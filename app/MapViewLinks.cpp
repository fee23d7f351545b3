/*
 * Ties the map view to the two script editors: the caret lights an entity and shows its route, a
 * clicked mark leads back into the text, and problems and missing names are shown with the map.
 * Changes in the workspace mark work as due and start single-shot timers, so the work itself runs
 * from the event loop. While the pane is hidden or without a map, the marks stay until paneShown()
 * takes them up. Missing names are collected on a thread from copies of the texts, and a token and
 * a revision number keep outdated results from being used.
 */
#include "app/MapViewLinks.h"

#include "app/Globals.h"
#include "app/Navigation.h"
#include "app/ProblemsView.h"
#include "app/Unit1.h"
#include "check/Words.h"
#include "editing/Places.h"
#include "editing/ScriptEditor.h"
#include "editing/Search.h"
#include "mapview/MapView.h"

#include <QDockWidget>

#include <algorithm>

namespace velmo {

// Tells the links of every change the workspace sees.
class MapViewLinks::Listener : public Workspace::Listener {
public:
    explicit Listener(MapViewLinks& links) : links_(links) {}
    void TextChanged(ScriptKind) override { links_.textsChanged(); }
    void MapChanged() override { links_.mapChanged(); }
    // The raised number stops a ringStep() run still working on the former problems, and the timer
    // turns several reports in a row into one refresh.
    void ProblemsChanged(ScriptKind, std::size_t, std::size_t, std::size_t) override {
        links_.problemsDue_ = true;
        ++links_.problemsRevision_;
        links_.problemsTimer_.start();
    }

private:
    MapViewLinks& links_;
};

MapViewLinks::MapViewLinks(TForm1& window, MapPane& pane, ProblemsView& problems,
                           Navigation& navigation)
    : QObject(&window), window_(window), pane_(pane), problems_(problems), navigation_(navigation),
      workspace_(window.workspace()) {
    listener_ = std::make_unique<Listener>(*this);
    workspace_.AddListener(listener_.get());
    // The caret is followed after the pause in which the checker reads
    // the texts again, a little after it.
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(ProblemsView::kPauseMs + 50);
    connect(&followTimer_, &QTimer::timeout, this, &MapViewLinks::followCaret);
    problemsTimer_.setSingleShot(true);
    // An interval of 0 runs the slot on the next turn of the event loop, after the code that
    // started the timer has returned.
    problemsTimer_.setInterval(0);
    connect(&problemsTimer_, &QTimer::timeout, this, &MapViewLinks::refreshProblems);
    sideTimer_.setSingleShot(true);
    sideTimer_.setInterval(ProblemsView::kPauseMs + 100);
    connect(&sideTimer_, &QTimer::timeout, this, &MapViewLinks::startSideLists);
    ringTimer_.setSingleShot(true);
    ringTimer_.setInterval(0);
    connect(&ringTimer_, &QTimer::timeout, this, &MapViewLinks::ringStep);
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(0);
    connect(&showTimer_, &QTimer::timeout, this, &MapViewLinks::showSideLists);

    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        ScriptEditor& editor = problems_.editor(file);
        connect(&editor, &QsciScintilla::cursorPositionChanged, this,
                [this, file] { caretMoved(file); });
    }
    MapView* view = pane_.view();
    connect(view, &MapView::markClicked, this, &MapViewLinks::markClicked);
    connect(view, &MapView::geometryRead, this, [this] {
        // The marks of entities of brushes have come: they may be lit now.
        lit_.reset();
        // followCaret() tells the view only about differences from lit_ and route_, so both are
        // forgotten to have them sent again.
        route_ = Route();
        followCaret();
    });
    connect(&pane_, &MapPane::missingNameActivated, this, &MapViewLinks::missingNameActivated);
    connect(window_.MapDock1, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            paneShown();
    });
}

// The listener goes first, so that no change starts new work. The threads must be joined because
// destroying a joinable std::thread ends the program, and because sideJob_ still posts to this
// object; calls it has posted by then are dropped with the QObject.
MapViewLinks::~MapViewLinks() {
    workspace_.RemoveListener(listener_.get());
    if (sideJob_.joinable())
        sideJob_.join();
    if (dropJob_.joinable())
        dropJob_.join();
}

// The methods that dereference workspace_.Entities() without a test of their own rely on this
// having been true.
bool MapViewLinks::active() const {
    return pane_.isVisible() && pane_.view()->hasMap() && workspace_.Entities() != nullptr;
}

bool MapViewLinks::problemsCurrent() const {
    return problems_.checking() && !problems_.checkDue() && !workspace_.CheckDue();
}

void MapViewLinks::caretMoved(ScriptKind file) {
    // Remembered even while the pane is hidden, so that paneShown() follows the editor used last.
    caretFile_ = file;
    if (!active())
        return;
    // While the texts are being read anew (after a key), after the pause.
    if (workspace_.CheckDue() || problems_.checkDue())
        followTimer_.start();
    else
        followCaret();
}

void MapViewLinks::followCaret() {
    if (!active())
        return;
    // Brings the models up to the text on screen; otherwise the caret's offset could point to a
    // different word in them. The check may report new problems, which the end of this method
    // picks up.
    if (problems_.checkDue())
        problems_.checkNow();
    const PairModels models = problems_.models();
    const EntityIndex& map = *workspace_.Entities();
    const Dialect dialect = workspace_.dialect();
    const std::size_t offset = std::size_t(
        problems_.editor(caretFile_).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    MapView* view = pane_.view();
    const std::optional<std::size_t> entity = EntityAt(models.Of(caretFile_), dialect, map, offset);
    // Moving the caret about within the same entity's text leaves the view alone; only a change of
    // entity, or to and from none, reaches it.
    if (entity != lit_) {
        lit_ = entity;
        if (entity)
            view->lightEntity(*entity);
        else
            view->clearLight();
    }
    // Routes are looked up for the AI script only. With the caret in the level script the empty
    // route differs from one that is shown and so clears it.
    Route route = caretFile_ == ScriptKind::Ai ? RouteAt(models.ai, dialect, map, offset) : Route();
    if (route != route_) {
        route_ = std::move(route);
        if (route_.steps.empty())
            view->clearRoute();
        else
            view->showRoute(route_);
    }
    // Problems that changed while keys came.
    if (problemsDue_)
        refreshProblems();
}

void MapViewLinks::markClicked(std::size_t entity) {
    const EntityIndex* map = workspace_.Entities();
    if (map == nullptr)
        return;
    // The link is worked out at the click from the current models, so its offset fits the text as
    // last read.
    const MarkLink link = LinkOfEntity(problems_.models(), workspace_.dialect(), *map, entity);
    switch (link.kind) {
    case MarkLink::Kind::Block:
        MoveToPlace(problems_.editor(link.place.file), long(link.place.offset));
        window_.showStatusNote(QString());
        return;
    case MarkLink::Kind::Lines:
        navigation_.showReferences(link.name, link.lines);
        window_.showStatusNote(FromBytes(link.message));
        return;
    case MarkLink::Kind::None:
        window_.showStatusNote(FromBytes(link.message));
        return;
    }
}

void MapViewLinks::missingNameActivated(const QByteArray& name) {
    const std::string_view wanted(name.constData(), std::size_t(name.size()));
    // rows_ holds what showSideLists() last put on display; a name no longer in it, as after a
    // change of map, is passed over.
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const MissingName& missing) {
        return missing.name == wanted;
    });
    if (found == rows_.end())
        return;
    // The first line that gives it now, which the list may be older than.
    const PairModels models = problems_.models();
    ScriptPlace place = found->first;
    const std::vector<Reference> lines =
        ReferencesToMapName(models, workspace_.dialect(), wanted, found->nameSpaces);
    if (!lines.empty()) {
        place = lines.front().place;
    } else {
        // With no line referring to the name, a block that bears it is looked for, in the AI
        // script before the level script. If there is none, the place recorded with the row
        // stands.
        for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
            const ScriptModel& model = models.Of(file);
            const std::uint32_t block = FirstBlockNamed(model, wanted);
            if (block != kNoWord) {
                place = PlaceOf(model, BlockNameWord(model, model.blocks[block], wanted));
                break;
            }
        }
    }
    MoveToPlace(problems_.editor(place.file), long(place.offset));
    const std::string what = NameSpacesText(found->nameSpaces);
    // For a prefix, the last character of the stored name is left out of the message: of six
    // characters, the first five are quoted.
    window_.showStatusNote(FromBytes(
        found->prefix ? "The map has no " + what + " that starts with " +
                            Quote(std::string_view(found->name).substr(0, found->name.size() - 1))
                      : "The map has no " + what + " " + Quote(found->name)));
}

void MapViewLinks::refreshProblems() {
    if (!active()) {
        // Stays due for paneShown(). A pane that is merely hidden keeps its rings, while one
        // without a map or entities has them taken away.
        problemsDue_ = true;
        if (!pane_.view()->hasMap() || workspace_.Entities() == nullptr)
            pane_.view()->setProblems({});
        return;
    }
    // Without checking there are no problems to wait for: the rings go at once, and the side list
    // is still shown.
    if (!problems_.checking()) {
        problemsDue_ = false;
        pane_.view()->setProblems({});
        showTimer_.start();
        return;
    }
    if (!problemsCurrent())
        return; // after the check that comes
    // Cleared only now that a run really starts; every return above that waits for something
    // leaves it set.
    problemsDue_ = false;
    rings_ = Rings{problemsRevision_, 0, 0, {}, {}};
    ringStep();
}

// Takes one part and starts the timer for the next. With 9000 problems in the AI script the parts
// are 0 to 4000, 4000 to 8000 and 8000 to 9000; then file goes from 0 to 1 and the level script
// starts at 0.
void MapViewLinks::ringStep() {
    // Problems taken a part at a time: a few milliseconds each.
    constexpr std::size_t kPart = 4000;
    if (!active() || !problemsCurrent() || rings_.revision != problemsRevision_) {
        // Changed meanwhile: the check or the map that comes starts again.
        problemsDue_ = true;
        return;
    }
    const EntityIndex& map = *workspace_.Entities();
    // Asked for anew in each step, as the list may change between two of them; the revision test
    // above is what keeps rings_.next meaningful for it.
    const std::vector<ScriptProblem>& problems =
        workspace_.Problems(rings_.file == 0 ? ScriptKind::Ai : ScriptKind::Level);
    const std::size_t end = std::min(problems.size(), rings_.next + kPart);
    if (rings_.next < end) {
        const auto part = std::span(problems).subspan(rings_.next, end - rings_.next);
        JoinEntityProblems(rings_.found, ProblemsByEntity(part, map));
        rings_.names.Add(rings_.file == 0 ? ScriptKind::Ai : ScriptKind::Level, part);
    }
    rings_.next = end;
    // Also true at once for a script without problems, so the run moves on and cannot stall on an
    // empty list.
    if (end == problems.size()) {
        ++rings_.file;
        rings_.next = 0;
    }
    if (rings_.file < 2) {
        ringTimer_.start();
        return;
    }
    // The view gets the rings only when both scripts are through, and shows its former ones until
    // then.
    pane_.view()->setProblems(std::move(rings_.found));
    rings_.names.Finish();
    checkerNames_ = std::move(rings_.names);
    // Tells updateExtras() which state of the problems these names belong to.
    checkerRevision_ = rings_.revision;
    updateExtras();
    showTimer_.start();
}

// The result depends on the checker's names and on listed_, so it has to run after either changes:
// at the end of ringStep() and when side lists arrive.
void MapViewLinks::updateExtras() {
    // The checker's own verdicts on names join the side list.
    // Those of problems that are still being taken come when they are in.
    extras_.clear();
    if (problemsCurrent() && checkerRevision_ == problemsRevision_)
        extras_ = checkerNames_.Besides(listed_);
}

// The mark is set for a hidden pane too, which then catches up when it is shown.
void MapViewLinks::textsChanged() {
    sideDue_ = true;
    if (active())
        sideTimer_.start();
}

// Entity numbers, routes and missing names all refer to the former map, so they are dropped here.
// Raising the token makes a side job still running deliver in vain, and raising the revision stops
// a ringStep() run.
void MapViewLinks::mapChanged() {
    lit_.reset();
    route_ = Route();
    walked_ = SideLists();
    listed_.clear();
    extras_.clear();
    rows_.clear();
    ++sideToken_;
    ++problemsRevision_;
    sideDue_ = true;
    problemsDue_ = true;
    // The view has the map once the window has handed it over.
    QTimer::singleShot(0, this, [this] {
        pane_.setSideLists({}, {});
        paneShown();
    });
}

void MapViewLinks::paneShown() {
    if (!active())
        return;
    if (problemsDue_)
        problemsTimer_.start();
    if (sideDue_)
        sideTimer_.start(0);
    followCaret();
}

void MapViewLinks::startSideLists() {
    if (!active())
        return;
    // sideDue_ is still set at this point, which is how sideListsArrived() knows to start another
    // round.
    if (sideJob_.joinable()) {
        // One at a time: the next one once it is back.
        return;
    }
    // Cleared before the texts are copied, so a change during the reading sets it again and is not
    // lost.
    sideDue_ = false;
    // Compared on arrival: if mapChanged() has raised sideToken_ from 5 to 6 meanwhile, the lists
    // of job 5 are not taken over. The captures below are evaluated on the window's thread, so the
    // job does not touch the workspace.
    const unsigned token = ++sideToken_;
    // Copies of the texts, read on the thread; the map is shared.
    sideJob_ = std::thread([this, token, ai = std::string(workspace_.Text(ScriptKind::Ai)),
                            level = std::string(workspace_.Text(ScriptKind::Level)),
                            dialect = workspace_.dialect(), map = workspace_.SharedMap()] {
        SideLists lists;
        if (map) {
            // Read as the checks read them, with the names they look up.
            const ScriptModel aiModel = ReadScript(ai, ScriptKind::Ai, dialect);
            const ScriptModel levelModel = ReadScript(level, ScriptKind::Level, dialect);
            lists = CollectSideLists({aiModel, levelModel}, dialect, map->entities, map->Names());
        }
        // Built here on the thread as well, to spare the window the work for a long list.
        MissingNameSet listed = NamesOf(lists.missing);
        QMetaObject::invokeMethod(
            this,
            [this, token, lists = std::move(lists), listed = std::move(listed)]() mutable {
                sideListsArrived(token, std::move(lists), std::move(listed));
            },
            Qt::QueuedConnection);
    });
}

void MapViewLinks::sideListsArrived(unsigned token, SideLists lists, MissingNameSet listed) {
    // The job has nothing left to do but end once it has posted this call, so the wait is short.
    // Joining also makes sideJob_ free for the next start.
    sideJob_.join();
    if (token == sideToken_) {
        // Swapping leaves the former lists in the parameters, to be freed below. Outdated lists
        // are not swapped in and go the same way.
        std::swap(walked_, lists);
        std::swap(listed_, listed);
    }
    // Tens of thousands of names are freed on a thread, not here.
    if (dropJob_.joinable())
        dropJob_.join();
    // The moves into locals let the contents die inside the thread. The join before it is needed
    // because assigning to a joinable std::thread ends the program.
    dropJob_ = std::thread([lists = std::move(lists), listed = std::move(listed)]() mutable {
        const SideLists droppedLists = std::move(lists);
        const MissingNameSet droppedNames = std::move(listed);
    });
    if (token == sideToken_) {
        updateExtras();
        showSideLists();
    }
    // Changes that came meanwhile.
    if (sideDue_ && active())
        sideTimer_.start();
}

// Merges the walked names with the checker's extras into one list, which needs both to be in order
// of place already.
void MapViewLinks::showSideLists() {
    if (!active())
        return;
    // The first rows of both lists, by their place.
    const std::vector<MissingName>& walked = walked_.missing;
    const std::size_t total = walked.size() + extras_.size();
    rows_.clear();
    // Sized for all names, though only the first MapPane::kRows at most are filled in; the others
    // reach the pane as empty strings.
    std::vector<std::string> names(total), tips(total);
    std::size_t a = 0, b = 0;
    const auto before = [](const ScriptPlace& x, const ScriptPlace& y) {
        return x.file != y.file ? x.file < y.file : x.offset < y.offset;
    };
    while (rows_.size() < std::min(total, MapPane::kRows)) {
        // Offsets 10 and 50 in walked and 20 in extras_, all in one file, come out as 10, 20, 50.
        // At equal places the extra goes first.
        const bool fromWalked =
            b == extras_.size() || (a < walked.size() && before(walked[a].first, extras_[b].first));
        const MissingName& missing = fromWalked ? walked[a++] : extras_[b++];
        names[rows_.size()] = missing.name;
        // The count leaves out the line already named: one use adds nothing, 2 give ", and 1 line
        // more", 5 give ", and 4 lines more".
        tips[rows_.size()] =
            "No " + NameSpacesText(missing.nameSpaces) + " of the map has " +
            (missing.prefix ? "a name it starts" : std::string("it")) + "; " +
            (missing.first.file == ScriptKind::Ai ? "AI script" : "level script") + " line " +
            std::to_string(missing.first.line) +
            (missing.uses > 1 ? ", and " + std::to_string(missing.uses - 1) +
                                    (missing.uses == 2 ? " line more" : " lines more")
                              : std::string());
        // A copy, so that missingNameActivated() can still look the row up after the lists have
        // been replaced.
        rows_.push_back(missing);
    }
    pane_.setSideLists(names, walked_.unnamed, tips);
    emit sideListsShown();
}

} // namespace velmo
