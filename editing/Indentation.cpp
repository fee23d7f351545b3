/*
 * Computes edits for Tab, Unindent, Backspace and new lines from a line's bytes and a caret
 * column, without applying them. The results are LineEdit values: a byte range of the line, the
 * bytes that replace it, and the column for the caret. Columns count tabs at their shown width, so
 * ColumnAt and OffsetAtColumn translate between them and byte offsets. A column beyond the line's
 * width is virtual space, where the caret can stand without bytes beneath it. Functions that align
 * with earlier lines read them through a LineSource, nearest line first. The tab width must be
 * positive, since the tab stops are found by dividing by it.
 */
#include "editing/Indentation.h"

#include <algorithm>

namespace velmo {

namespace {

std::size_t LeadingBlanks(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && IsBlank(text[end]))
        ++end;
    return end;
}

// An edit that only puts the caret at `column`.
LineEdit CaretTo(int column) {
    return {0, 0, {}, column};
}

} // namespace

// True for empty text as well, so callers treat an empty line as a blank one.
bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

std::size_t TextEnd(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    return end;
}

// An offset past the end is cut to the line's size, so virtual space never adds to the result.
int ColumnAt(std::string_view line, std::size_t offset, int tabWidth) {
    int column = 0;
    for (std::size_t i = 0; i < std::min(offset, line.size()); ++i)
        column = line[i] == '\t' ? NextTabStop(column, tabWidth) : column + 1;
    return column;
}

int LineWidth(std::string_view line, int tabWidth) {
    return ColumnAt(line, line.size(), tabWidth);
}

// Rounds down when a tab spans `column`: with width 4, column 2 of a line starting with a tab
// gives offset 0. A column in virtual space gives the line's size, so the result is always valid
// for substr.
std::size_t OffsetAtColumn(std::string_view line, int column, int tabWidth) {
    int current = 0;
    std::size_t offset = 0;
    while (offset < line.size() && current < column) {
        const int next = line[offset] == '\t' ? NextTabStop(current, tabWidth) : current + 1;
        if (next > column)
            break;
        current = next;
        ++offset;
    }
    return offset;
}

int IndentationOf(std::string_view line, int tabWidth) {
    return ColumnAt(line, LeadingBlanks(line), tabWidth);
}

// Always moves on, even from a stop: with width 4, both 5 and 4 lead to 8 or beyond the start, 4
// giving 8.
int NextTabStop(int column, int tabWidth) {
    return (column / tabWidth + 1) * tabWidth;
}

// Subtracting one first makes a column already on a stop go to the one before: with width 4, 8
// gives 4, and 5 gives 4 too.
int PreviousTabStop(int column, int tabWidth) {
    return column > 0 ? (column - 1) / tabWidth * tabWidth : 0;
}

std::string IndentationBytes(int from, int to, IndentWith with, int tabWidth) {
    std::string bytes;
    int column = from;
    if (with == IndentWith::Tabs) {
        // From 2 to 9 with width 4, tabs reach 4 and 8; the next stop, 12, is too far, so one
        // blank fills the rest.
        for (int stop = NextTabStop(column, tabWidth); stop <= to;
             stop = NextTabStop(column, tabWidth)) {
            bytes += '\t';
            column = stop;
        }
    }
    if (to > column)
        bytes.append(std::size_t(to - column), ' ');
    return bytes;
}

int SmartTabColumn(const LineSource& lines, int line, int column, int tabWidth) {
    for (int above = line - 1; above >= 0; --above) {
        const std::string_view text = lines(above);
        // A line that ends at or before the caret's column has nothing to align with, so the
        // search goes further up.
        if (LineWidth(text, tabWidth) <= column)
            continue;
        // From the byte shown at the caret's column: over the rest of its
        // word, then over the blanks after it.
        std::size_t i = OffsetAtColumn(text, column, tabWidth);
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i < text.size()) {
            if (const int at = ColumnAt(text, i, tabWidth); at > column)
                return at;
        }
    }
    return NextTabStop(column, tabWidth);
}

LineEdit SmartTab(const LineSource& lines, int line, std::string_view text, int column,
                  bool trimTrailingBlanks, IndentWith with, int tabWidth) {
    const int target = SmartTabColumn(lines, line, column, tabWidth);
    if (trimTrailingBlanks) {
        if (std::optional<LineEdit> beyond = CaretBeyondText(text, column, target, tabWidth))
            return *beyond;
    }
    // From virtual space the blanks up to the caret come first.
    const std::size_t at = OffsetAtColumn(text, column, tabWidth);
    // With the text "ab", the caret at column 6 and a target of 8, `from` is 2: six columns are
    // filled, not two.
    const int from = std::min(column, LineWidth(text, tabWidth));
    return {at, at, IndentationBytes(from, target, with, tabWidth), target};
}

LineEdit Unindent(std::string_view text, int column, bool unindentsLine, IndentWith with,
                  int tabWidth) {
    const int target = PreviousTabStop(column, tabWidth);
    if (!unindentsLine)
        return CaretTo(target);
    const std::size_t indentEnd = LeadingBlanks(text);
    const int indentation = ColumnAt(text, indentEnd, tabWidth);
    // Within the indentation the line loses one level, and the caret lands at the new indentation
    // wherever it stood before.
    if (column <= indentation) {
        if (indentation == 0)
            return CaretTo(indentation);
        LineEdit edit = UnindentLine(text, tabWidth);
        edit.caretColumn = std::max(0, indentation - tabWidth);
        return edit;
    }
    // With width 4, six blanks and the caret at column 7, the target is 4, so the line is
    // rewritten to four blanks.
    if (indentEnd == text.size() && target < indentation) {
        // Virtual space past a blank line counts as its indentation.
        return {0, text.size(), IndentationBytes(0, target, with, tabWidth), target};
    }
    return CaretTo(target);
}

LineEdit IndentLine(std::string_view text, IndentWith with, int tabWidth) {
    if (text.empty())
        return {};
    return {0, 0, IndentationBytes(0, tabWidth, with, tabWidth), 0};
}

LineEdit UnindentLine(std::string_view text, int tabWidth) {
    std::size_t end = 0;
    int column = 0;
    // Blanks before a tab go with it: with width 4, a blank and a tab together reach column 4 and
    // are both removed.
    while (end < text.size() && IsBlank(text[end]) && column < tabWidth) {
        column = text[end] == '\t' ? NextTabStop(column, tabWidth) : column + 1;
        ++end;
    }
    return {0, end, {}, 0};
}

// Returns nothing at column 0 or when text stands left of the caret. Otherwise the target is the
// indentation of the nearest non-blank line above that is indented less than the caret, or 0.
std::optional<LineEdit> SmartBackspace(const LineSource& lines, int line, std::string_view text,
                                       int column, int tabWidth) {
    if (column <= 0)
        return std::nullopt;
    const std::size_t caret = OffsetAtColumn(text, column, tabWidth);
    if (!AllBlank(text.substr(0, caret)))
        return std::nullopt;
    int target = 0;
    for (int above = line - 1; above >= 0; --above) {
        const std::string_view previous = lines(above);
        if (AllBlank(previous))
            continue;
        const int indentation = IndentationOf(previous, tabWidth);
        if (indentation < column) {
            target = indentation;
            break;
        }
    }
    // The target lies at or past the line's end, so no bytes need to go and only the caret moves.
    if (target >= LineWidth(text, tabWidth))
        return LineEdit{text.size(), text.size(), {}, target};
    // A tab that spans the target column goes too; blanks fill up to it.
    const std::size_t from = OffsetAtColumn(text, target, tabWidth);
    // With width 4, two tabs, the caret at 8 and a target of 6, `reached` is 4: the second tab is
    // replaced by two blanks.
    const int reached = ColumnAt(text, from, tabWidth);
    return LineEdit{from, caret, std::string(std::size_t(target - reached), ' '), target};
}

int NewLineIndentation(const LineSource& lines, int line, bool skipBlankLines, int tabWidth) {
    for (int above = line - 1; above >= 0; --above) {
        const std::string_view text = lines(above);
        if (!skipBlankLines || !AllBlank(text))
            return IndentationOf(text, tabWidth);
    }
    return 0;
}

LineEdit IndentNewLine(const LineSource& lines, int line, std::string_view text,
                       bool trimTrailingBlanks, IndentWith with, int tabWidth) {
    // With trimming on, blank lines above are skipped, as their indentation may have been trimmed
    // away.
    const int indentation = NewLineIndentation(lines, line, trimTrailingBlanks, tabWidth);
    // On an empty line with trimming on, the caret goes into virtual space, as written blanks
    // would themselves be trailing ones.
    if (indentation == 0 || (trimTrailingBlanks && text.empty()))
        return CaretTo(indentation);
    return {0, 0, IndentationBytes(0, indentation, with, tabWidth), indentation};
}

std::optional<LineEdit> CaretBeyondText(std::string_view text, int column, int target,
                                        int tabWidth) {
    if (!AllBlank(text.substr(OffsetAtColumn(text, column, tabWidth))))
        return std::nullopt;
    const std::size_t keep = TextEnd(text);
    // The caret never ends up left of the remaining text, even for a smaller target.
    return LineEdit{keep, text.size(), {}, std::max(target, ColumnAt(text, keep, tabWidth))};
}

LineEdit TrimTrailingBlanks(std::string_view text, int caretColumn) {
    return {TextEnd(text), text.size(), {}, caretColumn};
}

bool BackspaceMayLeaveTrailingBlanks(std::string_view text, std::size_t offset, bool hasSelection) {
    offset = std::min(offset, text.size());
    const std::string_view rest = text.substr(offset);
    if (!AllBlank(rest))
        return false;
    // Asked before the deletion: in "a b" with the caret at the end, removing "b" exposes the
    // blank two bytes back.
    return !rest.empty() || (offset >= 2 && IsBlank(text[offset - 2])) || hasSelection;
}

} // namespace velmo
