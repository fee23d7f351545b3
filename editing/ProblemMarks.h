#pragma once

#include "check/ScriptModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class ScriptEditor;

namespace velmo {

// The problems of one editor's text, shown in the editor: a squiggle under
// each problem's word (one colour for errors, another for warnings) and the
// line's number on a background of the same colours in the gutter. (The tip
// over a word is the hover sources', one of which tells the problems.)
//
// Squiggles and line marks are the editor's indicators and markers, so they
// move with the text as it is edited until the next problems come. Showing
// new problems changes only the squiggles and marks that differ.
class ProblemMarks : public QObject {
    Q_OBJECT

public:
    // The squiggles' indicators: numbers of their own, beside the one the
    // marks of a search's matches carry (9).
    static constexpr int kErrorIndicator = 10;
    static constexpr int kWarningIndicator = 11;

    explicit ProblemMarks(ScriptEditor* editor);
    ~ProblemMarks() override;

    // Shows `problems`, found in the editor's text as it is now, in place of
    // those shown before. A problem without bytes (a place after the last
    // word) marks the byte there, or the last byte of the text.
    void show(std::vector<ScriptProblem> problems);
    const std::vector<ScriptProblem>& problems() const { return problems_; }

    // The range of the text a problem marks, [first, last).
    std::pair<long, long> rangeOf(const ScriptProblem& problem) const;
    // The problems whose words hold the byte at `position`.
    std::vector<const ScriptProblem*> problemsAt(long position) const;
    // Their messages with their related places, one problem after another;
    // empty when there is none: what the problems' tip says.
    QString toolTipAt(long position) const;

    // The squiggles of a severity as the editor holds them, [first, last)
    // each, in text order.
    std::vector<std::pair<long, long>> squiggles(Severity severity) const;
    // The lines (from 0) marked for a severity, in order.
    std::vector<int> markedLines(Severity severity) const;

    int indicator(Severity severity) const;
    int marker(Severity severity) const;
    static QColor SquiggleColour(Severity severity);
    static QColor LineColour(Severity severity);

private:
    void showSquiggles(Severity severity, long length);
    void showLineMarks(Severity severity, long length);
    long textLength() const;
    // The range of `problem` in a text of `length` bytes.
    static std::pair<long, long> RangeIn(const ScriptProblem& problem, long length);

    QPointer<ScriptEditor> editor_;
    std::vector<ScriptProblem> problems_;
    int errorMarker_ = -1;
    int warningMarker_ = -1;
};

} // namespace velmo
