#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The editors' rules for blanks: Tab, Shift+Tab, Backspace in leading
// blanks, the indentation of a new line and the trimming of trailing blanks,
// as plain arithmetic on a line's bytes and the caret's column. The editor
// widget reads the lines, calls these and applies the edit they return.
//
// Columns count as the editors show them, from 0: a tab advances to the next
// multiple of the tab width, every other byte takes one column. A caret
// column beyond the line's width stands in virtual space past the line end.

// The editors' tab width; they also indent by it.
inline constexpr int kTabWidth = 8;

// The lines of the document by index from 0. The rules ask only for lines
// above the caret's line; a view stays valid until the rule returns.
using LineSource = std::function<std::string_view(int line)>;

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool AllBlank(std::string_view text);

// The length of `line` without its trailing blanks.
std::size_t TextEnd(std::string_view line);

// The column at which byte `offset` of `line` is shown (`offset` at most the
// line's length).
int ColumnAt(std::string_view line, std::size_t offset, int tabWidth = kTabWidth);
// The width of the whole line, the column of its end.
int LineWidth(std::string_view line, int tabWidth = kTabWidth);
// The last offset whose column is at most `column`: a column inside a tab
// gives the tab's own offset; a column beyond the line gives its length.
std::size_t OffsetAtColumn(std::string_view line, int column, int tabWidth = kTabWidth);

// The column of the first byte that is not a blank; for a blank line its
// width.
int IndentationOf(std::string_view line, int tabWidth = kTabWidth);
int NextTabStop(int column, int tabWidth = kTabWidth);
// The tab stop before `column`; 0 at column 0.
int PreviousTabStop(int column, int tabWidth = kTabWidth);

// What indentation is made of: blanks only, or tabs up to the last tab stop
// and blanks after it.
enum class IndentWith { Spaces, Tabs };

// The bytes that fill a line from column `from` to column `to`.
std::string IndentationBytes(int from, int to, IndentWith with, int tabWidth = kTabWidth);

// What a rule does to the caret's line: the bytes from `from` to `to` are
// replaced by `insert`, then the caret stands at `caretColumn`, as virtual
// space when the line has become shorter.
struct LineEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string insert;
    int caretColumn = 0;

    bool changesBytes() const { return from != to || !insert.empty(); }
    bool operator==(const LineEdit&) const = default;
};

// Smart tab: the column below the start of the next word of the nearest line
// above (line `line` of `lines` is the caret's) that reaches past `column`;
// the next tab stop when no line above has one.
int SmartTabColumn(const LineSource& lines, int line, int column, int tabWidth = kTabWidth);

// Tab with nothing selected, the caret at `column` of `text`: blanks (or
// tabs and blanks) up to the smart tab column. With trimming, a caret that only blanks follow moves
// there beyond the text instead (the blanks would be trimmed at once).
LineEdit SmartTab(const LineSource& lines, int line, std::string_view text, int column,
                  bool trimTrailingBlanks, IndentWith with = IndentWith::Spaces,
                  int tabWidth = kTabWidth);

// Shift+Tab with nothing selected. The caret goes back to the previous tab
// stop, counted from its column with virtual space included. With
// `unindentsLine`, a caret in the leading blanks unindents the line by one
// step instead (UnindentLine, the caret at the new indentation), and a caret
// in virtual space past a blank line unindents it to the previous tab stop.
LineEdit Unindent(std::string_view text, int column, bool unindentsLine,
                  IndentWith with = IndentWith::Spaces, int tabWidth = kTabWidth);

// One line of a selected block indented by one step: a tab or a tab width
// of blanks put before what the line has, which stays as it is. An empty
// line stays empty.
LineEdit IndentLine(std::string_view text, IndentWith with, int tabWidth = kTabWidth);
// One line of a selected block unindented by one step: its leading blanks
// up to the first tab stop go (a tab, a tab width of blanks, or blanks and
// the tab they end in); the rest of its indentation stays as it is.
LineEdit UnindentLine(std::string_view text, int tabWidth = kTabWidth);

// Smart tab delete, Backspace with nothing selected: when only blanks stand
// left of the caret (virtual space past a blank line included), the caret
// goes back to the indentation of the nearest non-blank line above that is
// indented less than the caret's column (column 0 when none is), and the
// blanks from there to the caret go. Nothing when other text stands left of
// the caret or the caret is at column 0: an ordinary Backspace.
std::optional<LineEdit> SmartBackspace(const LineSource& lines, int line, std::string_view text,
                                       int column, int tabWidth = kTabWidth);

// The indentation a new line `line` takes: that of the line above, or with
// `skipBlankLines` that of the nearest line above that is not blank.
int NewLineIndentation(const LineSource& lines, int line, bool skipBlankLines,
                       int tabWidth = kTabWidth);

// After Enter: the new line `line` holds `text` (what followed the caret)
// and the caret stands at column 0. It takes the indentation as blanks (or
// tabs and blanks); with
// trimming an empty new line gets the caret there in virtual space instead.
LineEdit IndentNewLine(const LineSource& lines, int line, std::string_view text,
                       bool trimTrailingBlanks, IndentWith with = IndentWith::Spaces,
                       int tabWidth = kTabWidth);

// With trimming: a caret at `column` that only blanks follow moves to
// `target` beyond the text (not before the text's end) and the trailing
// blanks go. Nothing when text follows the caret.
std::optional<LineEdit> CaretBeyondText(std::string_view text, int column, int target,
                                        int tabWidth = kTabWidth);

// Trims the trailing blanks of `text`; a caret at `caretColumn` keeps its
// column, in virtual space when the blanks it stood in or after are gone.
LineEdit TrimTrailingBlanks(std::string_view text, int caretColumn);

// Whether a Backspace at byte `offset` of `text` may leave blanks at the end
// of the line, which trimming then removes as part of the same undo step.
// Consecutive Backspaces inside the text stay one undo step of their own.
bool BackspaceMayLeaveTrailingBlanks(std::string_view text, std::size_t offset, bool hasSelection);

} // namespace velmo
