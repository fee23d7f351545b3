/*
 * Turns a list of script problems into squiggles and gutter line marks, touching only what differs
 * from what the editor already holds. For each severity, the wanted ranges or lines are worked out
 * from the stored problems, the present ones are read back from the editor, and the two sorted
 * lists are compared. Leftovers are removed before new ones are added. No copy of the drawn state
 * is kept here, so marks that moved with an edit are compared where they now stand.
 */
#include "editing/ProblemMarks.h"

#include "check/ScriptCheck.h"
#include "editing/ScriptEditor.h"

#include <algorithm>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;
using Range = std::pair<long, long>;

// Sorted ranges with those that overlap or touch joined, as the editor
// keeps an indicator's runs.
std::vector<Range> Joined(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> joined;
    for (const Range& range : ranges) {
        // The sort puts a range that can join next to the last one built: [2,5) and [5,8) give
        // [2,8). The max keeps the longer end when one range lies inside another.
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    return joined;
}

// What of `from` is not in `other`; both sorted.
template <typename T>
std::vector<T> Missing(const std::vector<T>& from, const std::vector<T>& other) {
    std::vector<T> missing;
    // Elements count as equal only when wholly equal, so a range that grew from [0,5) to [0,9) is
    // missing on both sides: the old one is cleared and the new one filled.
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(),
                        std::back_inserter(missing));
    return missing;
}

} // namespace

ProblemMarks::ProblemMarks(ScriptEditor* editor) : QObject(editor), editor_(editor) {
    for (const Severity severity : {Severity::Error, Severity::Warning}) {
        editor->indicatorDefine(QsciScintilla::SquigglePixmapIndicator, indicator(severity));
        editor->setIndicatorForegroundColor(SquiggleColour(severity), indicator(severity));
    }
    // The marker numbers are the editor's to hand out, unlike the fixed indicator numbers.
    // Invisible markers only tag lines; the gutter paints their colour.
    errorMarker_ = editor->markerDefine(QsciScintilla::Invisible);
    warningMarker_ = editor->markerDefine(QsciScintilla::Invisible);
    // The gutter paints the first mark it finds on a line, so errors come first to win over
    // warnings.
    editor->setGutterMarks({{errorMarker_, LineColour(Severity::Error)},
                            {warningMarker_, LineColour(Severity::Warning)}});
}

ProblemMarks::~ProblemMarks() = default;

QColor ProblemMarks::SquiggleColour(Severity severity) {
    return severity == Severity::Error ? QColor(220, 0, 0) : QColor(225, 140, 0);
}

QColor ProblemMarks::LineColour(Severity severity) {
    return severity == Severity::Error ? QColor(255, 175, 175) : QColor(255, 222, 150);
}

int ProblemMarks::indicator(Severity severity) const {
    return severity == Severity::Error ? kErrorIndicator : kWarningIndicator;
}

int ProblemMarks::marker(Severity severity) const {
    return severity == Severity::Error ? errorMarker_ : warningMarker_;
}

long ProblemMarks::textLength() const {
    return editor_ ? editor_->SendScintilla(Sci::SCI_GETLENGTH) : 0;
}

std::pair<long, long> ProblemMarks::rangeOf(const ScriptProblem& problem) const {
    return RangeIn(problem, textLength());
}

std::pair<long, long> ProblemMarks::RangeIn(const ScriptProblem& problem, long length) {
    // In a text of 10 bytes, offset 4 with length 0 gives [4,5), and offset 10 gives [10,10),
    // which is moved back to [9,10). An empty text leaves [0,0).
    long first = std::min(long(problem.offset), length);
    long last = std::min(first + long(std::max<std::size_t>(problem.length, 1)), length);
    if (first == last && first > 0)
        first = last - 1;
    return {first, last};
}

void ProblemMarks::show(std::vector<ScriptProblem> problems) {
    // Stored even when the editor is gone, so problems() still answers.
    problems_ = std::move(problems);
    if (!editor_)
        return;
    // The text's length asked once, not per problem.
    const long length = textLength();
    for (const Severity severity : {Severity::Error, Severity::Warning}) {
        showSquiggles(severity, length);
        showLineMarks(severity, length);
    }
}

std::vector<std::pair<long, long>> ProblemMarks::squiggles(Severity severity) const {
    std::vector<Range> runs;
    if (!editor_)
        return runs;
    const int number = indicator(severity);
    const long length = textLength();
    for (long at = 0; at < length;) {
        // One step covers a whole run, with or without a squiggle. An end that does not move past
        // `at` stops the loop, which would otherwise never finish.
        const long end = editor_->SendScintilla(Sci::SCI_INDICATOREND, number, at);
        if (editor_->SendScintilla(Sci::SCI_INDICATORVALUEAT, number, at) != 0)
            runs.emplace_back(at, end > at ? end : length);
        if (end <= at)
            break;
        at = end;
    }
    return runs;
}

void ProblemMarks::showSquiggles(Severity severity, long length) {
    std::vector<Range> wanted;
    for (const ScriptProblem& problem : problems_) {
        if (problem.severity != severity)
            continue;
        const Range range = RangeIn(problem, length);
        // Empty only when the text is empty; there is nothing to underline then.
        if (range.first < range.second)
            wanted.push_back(range);
    }
    // The editor reports touching runs as one, so unjoined ranges would differ from it each time
    // and be redrawn.
    wanted = Joined(std::move(wanted));
    const std::vector<Range> shown = squiggles(severity);
    if (wanted == shown)
        return;
    // Both the clearing and the filling below act on the current indicator.
    editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator(severity));
    // Clearing goes first: an old range may overlap a new one and would wipe it if cleared
    // afterwards.
    for (const Range& range : Missing(shown, wanted))
        editor_->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, range.first,
                               range.second - range.first);
    // The value the fills write; squiggles() takes any value but 0 as a squiggle.
    editor_->SendScintilla(Sci::SCI_SETINDICATORVALUE, 1);
    for (const Range& range : Missing(wanted, shown))
        editor_->SendScintilla(Sci::SCI_INDICATORFILLRANGE, range.first,
                               range.second - range.first);
}

std::vector<int> ProblemMarks::markedLines(Severity severity) const {
    std::vector<int> lines;
    if (!editor_)
        return lines;
    const long mask = 1L << marker(severity);
    // The search includes its start line, hence line + 1 to go on; a negative result means no more
    // marked lines.
    for (long line = editor_->SendScintilla(Sci::SCI_MARKERNEXT, 0L, mask); line >= 0;
         line = editor_->SendScintilla(Sci::SCI_MARKERNEXT, line + 1, mask))
        lines.push_back(int(line));
    return lines;
}

void ProblemMarks::showLineMarks(Severity severity, long length) {
    std::vector<int> wanted;
    for (const ScriptProblem& problem : problems_)
        if (problem.severity == severity)
            wanted.push_back(int(
                editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, RangeIn(problem, length).first)));
    std::sort(wanted.begin(), wanted.end());
    // Several problems on one line need one mark, and markedLines() lists each line once, so
    // duplicates would make equal states look different.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const std::vector<int> shown = markedLines(severity);
    // Adding or deleting a marker makes the gutter repaint, which an unchanged set avoids.
    if (wanted == shown)
        return;
    const int number = marker(severity);
    const long mask = 1L << number;
    // Lines that an edit joined keep the marks of all of them, so a line may
    // hold a mark more than once: each goes.
    for (const int line : Missing(shown, wanted))
        while (editor_->SendScintilla(Sci::SCI_MARKERGET, line) & mask)
            editor_->SendScintilla(Sci::SCI_MARKERDELETE, line, number);
    for (const int line : Missing(wanted, shown))
        editor_->SendScintilla(Sci::SCI_MARKERADD, line, number);
}

// The pointers lead into problems_ and hold only until the next show(). Positions are matched
// against the stored offsets, not against squiggles that have moved with edits.
std::vector<const ScriptProblem*> ProblemMarks::problemsAt(long position) const {
    std::vector<const ScriptProblem*> found;
    const long length = textLength();
    for (const ScriptProblem& problem : problems_) {
        const Range range = RangeIn(problem, length);
        if (position >= range.first && position < range.second)
            found.push_back(&problem);
    }
    return found;
}

QString ProblemMarks::toolTipAt(long position) const {
    QStringList messages;
    for (const ScriptProblem* problem : problemsAt(position)) {
        const std::string text = DescribeProblem(*problem);
        // Latin-1 turns each byte into one character, so no byte of the message can fail to
        // decode.
        messages << QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return messages.join(QLatin1Char('\n'));
}

} // namespace velmo
