/*
 * Keeps the problem marks, the count and the problem moves in step with both editors' texts.
 * Edits, loads and map changes set checkDue_ and arm one single-shot timer, which leads to
 * checkNow; that reads the stale texts into models, checks them as a pair and passes the result to
 * showProblems. Mark lookups and problem moves call checkNow directly, without waiting for the
 * pause.
 */
#include "app/ProblemsView.h"

#include "check/ScriptCheck.h"
#include "editing/Places.h"
#include "editing/ProblemMarks.h"
#include "editing/ScriptEditor.h"
#include "editing/Search.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <tuple>

namespace velmo {

// One editor's text as last read, and its model.
struct ProblemsView::FileText {
    std::string bytes;
    ScriptModel model;
    // Starts true so that the first readStale fills the model even for an empty text, whose length
    // already matches.
    bool stale = true;
};

ProblemsView::ProblemsView(ScriptEditor& ai, ScriptEditor& level, QLabel& countPane,
                           std::function<const EntityIndex*()> map,
                           std::function<void(const QString&)> note, QObject* parent)
    : QObject(parent), ai_(ai), level_(level), countPane_(countPane), map_(std::move(map)),
      note_(std::move(note)), aiText_(std::make_unique<FileText>()),
      levelText_(std::make_unique<FileText>()) {
    aiMarks_ = new ProblemMarks(&ai_);
    levelMarks_ = new ProblemMarks(&level_);
    // A lookup first brings the check up to date, so it doesn't answer from marks of an older
    // text.
    for (ProblemMarks* marks : {aiMarks_, levelMarks_})
        marks->setBeforeLookup([this] { checkNow(); });
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ProblemsView::timerExpired);

    connect(&ai_, &ScriptEditor::changed, this, [this] { textChanged(ScriptKind::Ai, kPauseMs); });
    connect(&level_, &ScriptEditor::changed, this,
            [this] { textChanged(ScriptKind::Level, kPauseMs); });
    connect(&ai_, &ScriptEditor::replaced, this, [this] { textChanged(ScriptKind::Ai, 0); });
    connect(&level_, &ScriptEditor::replaced, this, [this] { textChanged(ScriptKind::Level, 0); });
    ai_.installEventFilter(this);
    // Focus going to any other widget leaves focused_ alone, so a command still acts on the editor
    // last used.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == &ai_)
            focused_ = ScriptKind::Ai;
        else if (now == &level_)
            focused_ = ScriptKind::Level;
    });
    timer_.start(0);
}

ProblemsView::~ProblemsView() = default;

bool ProblemsView::eventFilter(QObject* watched, QEvent* event) {
    // Picks up a check that checkNow put off while the editor was hidden. The timer runs it after
    // this event has been delivered.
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

QString ProblemsView::CountText(std::size_t errors, std::size_t warnings) {
    if (errors == 0 && warnings == 0)
        return QStringLiteral("No problems");
    return QStringLiteral("%1 %2, %3 %4")
        .arg(errors)
        .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
        .arg(warnings)
        .arg(warnings == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
}

// Marks the text stale even while checking is off, so a later models() or setChecking(true) reads
// it afresh.
void ProblemsView::textChanged(ScriptKind file, int pauseMs) {
    (file == ScriptKind::Ai ? *aiText_ : *levelText_).stale = true;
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
    // A running timer isn't restarted: sinceEdit_ holds the time of the latest edit, and
    // timerExpired waits out the rest.
    if (!timer_.isActive())
        timer_.start(pauseMs);
}

void ProblemsView::timerExpired() {
    if (pausing_) {
        // With a pause of 500 ms, edits at 0 and 300 make the timer expire at 500 with 200
        // elapsed; it is set for the 300 left and the check runs at 800.
        const qint64 left = kPauseMs - sinceEdit_.elapsed();
        if (left > 0) {
            timer_.start(int(left));
            return;
        }
    }
    checkNow();
}

// The texts are not stale here, so the next check reuses their models and only looks at them
// against the new map.
void ProblemsView::mapChanged() {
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
    problems_.clear();
    showProblems();
    // Must follow showProblems, which writes "No problems" for an empty list; with checking off
    // the pane stays blank.
    countPane_.clear();
    emit countChanged();
}

void ProblemsView::readStale() {
    for (auto [text, editor, kind] : {std::tuple{aiText_.get(), &ai_, ScriptKind::Ai},
                                      std::tuple{levelText_.get(), &level_, ScriptKind::Level}}) {
        // An edit the editor did not tell of still changes the length.
        const auto length = std::size_t(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        if (!text->stale && text->bytes.size() == length)
            continue;
        // The pointer leads into Scintilla's own buffer, so the bytes are copied at once, before
        // another call to the editor can move them.
        const char* data = static_cast<const char*>(
            editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        text->bytes.assign(data, length);
        ReadScript(text->bytes, kind, text->model);
        text->stale = false;
        // Set here as well, so that a change found only by its length, or a text read through
        // models(), still gets its check.
        checkDue_ = true;
        ++revision_;
    }
}

// Works with checking off or the window hidden, since it reads the texts without going through
// checkNow.
PairModels ProblemsView::models() {
    readStale();
    return {aiText_->model, levelText_->model};
}

void ProblemsView::checkNow() {
    if (!checking_)
        return;
    timer_.stop();
    pausing_ = false;
    // While the main window is hidden (the New road) nothing is shown: the
    // check waits for the editors to show again.
    if (!ai_.isVisible())
        return;
    // Comes before the checkDue_ test because reading may itself find a change and set the flag.
    readStale();
    if (!checkDue_)
        return;
    checkDue_ = false;
    problems_ = CheckPair(aiText_->model, levelText_->model, map_ ? map_() : nullptr);
    showProblems();
}

void ProblemsView::showProblems() {
    // Relies on the list holding the AI script's problems before the level script's: the first
    // level problem splits it in two. With none, the level marks get an empty list.
    const auto levelStart =
        std::find_if(problems_.begin(), problems_.end(), [](const ScriptProblem& problem) {
            return problem.file == ScriptKind::Level;
        });
    aiMarks_->show(std::vector<ScriptProblem>(problems_.begin(), levelStart));
    levelMarks_->show(std::vector<ScriptProblem>(levelStart, problems_.end()));
    const auto errors = std::size_t(
        std::count_if(problems_.begin(), problems_.end(), [](const ScriptProblem& problem) {
            return problem.severity == Severity::Error;
        }));
    const QString count = CountText(errors, problems_.size() - errors);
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

// Takes the nearest problem strictly beyond the caret and wraps round at the ends. With AI
// problems at 10 and 40, a level problem at 5 and the caret at 40 in the AI script, forward gives
// the level one and backward gives 10; forward from the level problem returns to 10.
void ProblemsView::moveToProblem(bool forward) {
    checkNow();
    if (problems_.empty()) {
        if (note_)
            note_(QStringLiteral("No problems"));
        return;
    }
    const ScriptKind file = focused_;
    const long caret = editor(file).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Places in the order of the pair: the AI script, then the level script.
    const auto before = [&](const ScriptProblem& problem) {
        // Positions come from the marks' rangeOf, not from the problem itself, and the caret is
        // compared with the start of that range.
        return problem.file < file ||
               (problem.file == file && marks(file).rangeOf(problem).first < caret);
    };
    const auto after = [&](const ScriptProblem& problem) {
        return problem.file > file ||
               (problem.file == file && marks(file).rangeOf(problem).first > caret);
    };
    const ScriptProblem* target = nullptr;
    if (forward) {
        const auto found = std::find_if(problems_.begin(), problems_.end(), after);
        target = found != problems_.end() ? &*found : &problems_.front();
    } else {
        const auto found = std::find_if(problems_.rbegin(), problems_.rend(), before);
        target = found != problems_.rend() ? &*found : &problems_.back();
    }
    MoveToPlace(editor(target->file), marks(target->file).rangeOf(*target).first);
    if (note_)
        note_(FromBytes(target->message));
}

} // namespace velmo
