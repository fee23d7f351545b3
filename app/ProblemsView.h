#pragma once

#include "check/ScriptModel.h"
#include "navigate/PairLookup.h"
#include "workspace/Workspace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QWidget;
class ScriptEditor;

namespace velmo {

class HoverSource;
class ProblemMarks;
class WorkspaceFeed;

// The checker in the main window. The workspace is told of every edit of
// the two editors (WorkspaceFeed); their problems are brought up to date and
// shown a short pause after the last edit, and at the next turn of the event
// loop after their texts were loaded, cleared or added to, and after another
// map came to go with the pair. The problems show in the editors
// (ProblemMarks), their count in a status pane; Next and Previous Problem
// move through them, across both editors, and tell the problem's message.
//
// The check runs on the GUI thread, in the timer: the workspace reads and
// checks again only what the edits can change. The workspace's models serve
// the navigation commands.
class ProblemsView : public QObject {
    Q_OBJECT

public:
    // The pause after the last edit before the pair is checked.
    static constexpr int kPauseMs = 400;

    // `note` shows a message in the status bar.
    ProblemsView(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level, QLabel& countPane,
                 std::function<void(const QString&)> note, QObject* parent = nullptr);
    ~ProblemsView() override;

    // Another map goes with the pair, or another game reads it: the pair is
    // checked again soon.
    void checkAgain();
    // Checks now when the texts or the map changed since the last check.
    void checkNow();
    // Whether a check is due (the texts or the map changed since the last).
    bool checkDue() const { return checkDue_; }

    // Off, no check runs and no problem shows; on again, the pair is
    // checked soon. For measurements of the cost of checking.
    void setChecking(bool on);
    bool checking() const { return checking_; }

    // The problems of the last check, AI script first, in place order.
    std::vector<ScriptProblem> problems() const;

    // The models of both texts as the editors hold them now. They stay
    // valid until the next edit.
    PairModels models();
    // Grows each time a text changes.
    std::uint64_t modelsRevision() const;

    // Moves to the problem after (before) the caret of the editor that has,
    // or last had, the focus; from the last problem of the level script on
    // to the first of the AI script and back. Says the problem's message in
    // the status bar, or "No problems".
    void nextProblem();
    void previousProblem();

    // The hover source that tells the problems under the mouse.
    std::shared_ptr<const HoverSource> hoverSource() const { return hoverSource_; }

    ScriptEditor& editor(ScriptKind file) const;
    ProblemMarks& marks(ScriptKind file) const;
    // The editor that has, or last had, the focus.
    ScriptKind focusedFile() const { return focused_; }

    // "No problems", "1 error, 0 warnings", "2 errors, 5 warnings".
    static QString CountText(std::size_t errors, std::size_t warnings);

signals:
    // The count of problems shows another text.
    void countChanged();
    // A check has run (the dialect it read the pair in may be another).
    void checked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged(int pauseMs);
    void timerExpired();
    void showProblems();
    void moveToProblem(bool forward);

    Workspace& workspace_;
    ScriptEditor& ai_;
    ScriptEditor& level_;
    QLabel& countPane_;
    std::function<void(const QString&)> note_;
    WorkspaceFeed* feed_ = nullptr;
    std::unique_ptr<Workspace::Listener> mapListener_;
    std::shared_ptr<const HoverSource> hoverSource_;
    ProblemMarks* aiMarks_ = nullptr;
    ProblemMarks* levelMarks_ = nullptr;
    QTimer timer_;
    // Since the last edit: the timer runs on past it instead of starting
    // anew at every key.
    QElapsedTimer sinceEdit_;
    bool pausing_ = false;
    // What the marks show: the workspace's problems at the last check.
    bool shown_ = false;
    bool checkDue_ = true;
    bool checking_ = true;
    ScriptKind focused_ = ScriptKind::Ai;
};

} // namespace velmo
