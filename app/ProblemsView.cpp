/*
 * Checks the script pair after edits, loads and map changes, then shows the problems as marks in
 * both editors and as a count in a pane. Changes set checkDue_ and start timer_; timerExpired
 * waits until typing has paused, and checkNow feeds the workspace, runs the check and calls
 * showProblems. checkDue_ stays set while the AI editor is hidden, so the check is made up when it
 * shows again. shown_ says whether the workspace's results may be displayed, and it is false until
 * the first check and after checking is turned off.
 */
#include "app/ProblemsView.h"

#include "app/WorkspaceFeed.h"
#include "check/ScriptCheck.h"
#include "editing/Places.h"
#include "editing/ProblemMarks.h"
#include "editing/ScriptEditor.h"
#include "editing/Search.h"
#include "workspace/Assist.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>

namespace velmo {

namespace {

// The problems under the mouse, while the checker is on.
class CheckedProblemHover : public ProblemHover {
public:
    explicit CheckedProblemHover(const ProblemsView& view) : view_(view) {}
    void Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const override {
        // Asked at each hover, so switching the checker needs no change to the hover sources.
        if (view_.checking())
            ProblemHover::Hover(query, parts);
    }

private:
    const ProblemsView& view_;
};

// Another map goes with the pair: a check is due.
class MapListener : public Workspace::Listener {
public:
    explicit MapListener(ProblemsView& view) : view_(view) {}
    // Only marks the check as due and starts the timer, so no check runs inside the workspace's
    // own notification.
    void MapChanged() override { view_.checkAgain(); }

private:
    ProblemsView& view_;
};

} // namespace

ProblemsView::ProblemsView(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level,
                           QLabel& countPane, std::function<void(const QString&)> note,
                           QObject* parent)
    : QObject(parent), workspace_(workspace), ai_(ai), level_(level), countPane_(countPane),
      note_(std::move(note)) {
    feed_ = new WorkspaceFeed(workspace_, ai_, level_, this);
    mapListener_ = std::make_unique<MapListener>(*this);
    hoverSource_ = std::make_shared<CheckedProblemHover>(*this);
    workspace_.AddListener(mapListener_.get());
    aiMarks_ = new ProblemMarks(&ai_);
    levelMarks_ = new ProblemMarks(&level_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ProblemsView::timerExpired);

    // The feed hears of each change first: it was made before these.
    for (ScriptEditor* editor : {&ai_, &level_}) {
        connect(editor, &ScriptEditor::changed, this, [this] { textChanged(kPauseMs); });
        connect(editor, &ScriptEditor::replaced, this, [this] { textChanged(0); });
    }
    ai_.installEventFilter(this);
    // Focus moving to any other widget leaves focused_ as it was, so stepping through problems
    // starts from the editor used last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == &ai_)
            focused_ = ScriptKind::Ai;
        else if (now == &level_)
            focused_ = ScriptKind::Level;
    });
    // The first check waits for the event loop instead of running inside the constructor.
    timer_.start(0);
}

ProblemsView::~ProblemsView() {
    // The workspace holds a plain pointer, which must be withdrawn before mapListener_ is
    // destroyed with the other members.
    workspace_.RemoveListener(mapListener_.get());
}

// Picks up the check that checkNow put off while the AI editor was hidden. Returning false lets
// the editor handle the event as usual.
bool ProblemsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &ai_ && event->type() == QEvent::Show && checkDue_ && checking_)
        timer_.start(0);
    return false;
}

ScriptEditor& ProblemsView::editor(ScriptKind file) const {
    return file == ScriptKind::Ai ? ai_ : level_;
}

ProblemMarks& ProblemsView::marks(ScriptKind file) const {
    return file == ScriptKind::Ai ? *aiMarks_ : *levelMarks_;
}

// Only a count of exactly 1 takes the singular: 1 and 0 give "1 error, 0 warnings".
QString ProblemsView::CountText(std::size_t errors, std::size_t warnings) {
    if (errors == 0 && warnings == 0)
        return QStringLiteral("No problems");
    return QStringLiteral("%1 %2, %3 %4")
        .arg(errors)
        .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
        .arg(warnings)
        .arg(warnings == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
}

void ProblemsView::textChanged(int pauseMs) {
    checkDue_ = true;
    if (!checking_)
        return;
    // A load leaves no pause to wait for; each edit moves the check on.
    if (pauseMs == 0) {
        pausing_ = false;
        timer_.start(0);
        return;
    }
    sinceEdit_.start();
    pausing_ = true;
    // A running timer is left alone; timerExpired works out from sinceEdit_ how much of the pause
    // remains, so a keystroke costs no timer restart.
    if (!timer_.isActive())
        timer_.start(pauseMs);
}

void ProblemsView::timerExpired() {
    if (pausing_) {
        // With a pause of 500 ms, say, and edits at 0 and 300, the timer fires at 500, finds 200
        // elapsed and waits another 300, so the check runs at 800.
        const qint64 left = kPauseMs - sinceEdit_.elapsed();
        if (left > 0) {
            timer_.start(int(left));
            return;
        }
    }
    checkNow();
}

// Clearing pausing_ makes timerExpired check at once, even when an edit had just started a pause.
void ProblemsView::checkAgain() {
    checkDue_ = true;
    pausing_ = false;
    if (checking_)
        timer_.start(0);
}

void ProblemsView::setChecking(bool on) {
    checking_ = on;
    pausing_ = false;
    if (on) {
        checkDue_ = true;
        timer_.start(0);
        return;
    }
    timer_.stop();
    // Must be false before showProblems, which then gives both editors an empty list and returns
    // before the count. That is why the pane is cleared here.
    shown_ = false;
    showProblems();
    countPane_.clear();
    emit countChanged();
}

PairModels ProblemsView::models() {
    feed_->makeSure();
    return workspace_.Models();
}

std::uint64_t ProblemsView::modelsRevision() const {
    return workspace_.Revision();
}

// Empty while shown_ is false, even if the workspace still holds results from an earlier check.
std::vector<ScriptProblem> ProblemsView::problems() const {
    if (!shown_)
        return {};
    return workspace_.AllProblems();
}

void ProblemsView::checkNow() {
    if (!checking_)
        return;
    // This run covers whatever the timer was waiting for, also when moveToProblem calls it in the
    // middle of a pause.
    timer_.stop();
    pausing_ = false;
    // While the main window is hidden (the New road) nothing is shown: the
    // check waits for the editors to show again.
    if (!ai_.isVisible())
        return;
    feed_->makeSure();
    if (!checkDue_ && !workspace_.CheckDue())
        return;
    // Cleared before the check, so that a change reported during it sets the flag again and is not
    // lost.
    checkDue_ = false;
    workspace_.Check();
    shown_ = true;
    showProblems();
    emit checked();
}

void ProblemsView::showProblems() {
    static const std::vector<ScriptProblem> kNone;
    const std::vector<ScriptProblem>& ai = shown_ ? workspace_.Problems(ScriptKind::Ai) : kNone;
    const std::vector<ScriptProblem>& level =
        shown_ ? workspace_.Problems(ScriptKind::Level) : kNone;
    aiMarks_->show(ai);
    levelMarks_->show(level);
    if (!shown_)
        return;
    const std::size_t errors = workspace_.ErrorCount();
    // Whatever is not an error counts as a warning: 3 and 2 problems with 1 error give "1 error, 4
    // warnings". ErrorCount must cover the same two lists, or the unsigned subtraction would wrap.
    const QString count = CountText(errors, ai.size() + level.size() - errors);
    // countChanged is sent only when the text differs, so a check with the same totals stays
    // quiet.
    if (count != countPane_.text()) {
        countPane_.setText(count);
        emit countChanged();
    }
}

void ProblemsView::nextProblem() {
    moveToProblem(true);
}

void ProblemsView::previousProblem() {
    moveToProblem(false);
}

// Checks first, so that a pending edit is taken into account, then works on its own copy of the
// problems. The search takes the first match from the front or the back, so it relies on the list
// being in the order of the pair.
void ProblemsView::moveToProblem(bool forward) {
    checkNow();
    const std::vector<ScriptProblem> problems = this->problems();
    if (problems.empty()) {
        // note_ may be empty, and calling an empty std::function throws.
        if (note_)
            note_(QStringLiteral("No problems"));
        return;
    }
    const ScriptKind file = focused_;
    // The comparisons with the caret are strict, so a problem that starts right at it is passed
    // over and repeated steps move on.
    const long caret = editor(file).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Places in the order of the pair: the AI script, then the level script.
    const auto before = [&](const ScriptProblem& problem) {
        return problem.file < file ||
               (problem.file == file && marks(file).rangeOf(problem).first < caret);
    };
    const auto after = [&](const ScriptProblem& problem) {
        return problem.file > file ||
               (problem.file == file && marks(file).rangeOf(problem).first > caret);
    };
    const ScriptProblem* target = nullptr;
    if (forward) {
        const auto found = std::find_if(problems.begin(), problems.end(), after);
        // Wraps around at the ends. With problems at 10 and 40 in the AI script and 5 in the level
        // script, next from 40 goes to the level script's 5, and next from there returns to 10.
        target = found != problems.end() ? &*found : &problems.front();
    } else {
        const auto found = std::find_if(problems.rbegin(), problems.rend(), before);
        target = found != problems.rend() ? &*found : &problems.back();
    }
    MoveToPlace(editor(target->file), marks(target->file).rangeOf(*target).first);
    if (note_)
        note_(FromBytes(target->message));
}

} // namespace velmo
