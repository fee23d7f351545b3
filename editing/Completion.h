#pragma once

#include "editing/CompletionChars.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Offsets below count bytes of one line, without its line end. An offset
// beyond the line's length stands for a caret beyond the line end.

// The word a completion list matches: the text left of the caret back to
// the nearest end character (or control character), and where it starts.
struct CurrentWord {
    std::size_t start = 0; // the completion start
    std::string text;
};

// Walks left from `caret` over characters above code 32 that are not end
// characters. Beyond the line end the word is empty and starts at the caret.
CurrentWord FindCurrentWord(std::string_view line, std::size_t caret, const CompletionChars& chars);

// The end of the word at `caret`: the first offset at or after it that does
// not hold a word character.
std::size_t WordEnd(std::string_view line, std::size_t caret, const CompletionChars& chars);

// A completion ended by an end character other than the blank replaces the
// text up to the caret; every other one the whole word at the caret.
enum class ReplaceTo { Caret, WordEnd };

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The text that completing replaces: from `start` (the completion start) to
// the caret or to the end of the word at the caret. Never ends before
// `start`.
Span SpanToReplace(std::string_view line, std::size_t start, std::size_t caret, ReplaceTo to,
                   const CompletionChars& chars);

// True when the first characters of `entry`, as many as `word` has, equal
// `word` with letter case ignored: the bytes are compared as Latin-1
// characters after the platform's case folding, so "\xc9" matches "\xe9"
// as "E" matches "e". A shorter entry never matches.
bool MatchesWord(std::string_view entry, std::string_view word);

// The popup's top-left corner: at the caret's left edge directly below its
// line; moved left to end 5 pixels before the desktop's right edge (not past
// its left edge) when it would cross it; above the line, its bottom 2 pixels
// above it (not past the top edge), when it would cross the bottom.
// `caretLine`: x is the caret's left edge, y and height the caret's line.
QPoint PopupPosition(const QRect& caretLine, const QSize& popup, const QRect& desktop);

// The entries of a completion list, the current word, the entries shown for
// it (those that match, in entry order) and the selected one among them.
class CompletionState {
public:
    // Replaces the entries with `items` and matches the current word again.
    void setItems(std::vector<std::string> items);
    // The same with a new word, matched once.
    void setItems(std::vector<std::string> items, std::string word);
    void clearItems();
    const std::vector<std::string>& items() const { return items_; }

    // Each change of the word matches again and selects the first match, or
    // with `selectsEqual` the first entry equal to the word (letter case
    // ignored) when one is shown.
    void setSelectsEqual(bool on) { selectsEqual_ = on; }
    void setWord(std::string word);
    void appendToWord(char c);
    void dropLastOfWord();
    const std::string& word() const { return word_; }

    // Indexes into items(), in entry order.
    const std::vector<std::size_t>& shown() const { return shown_; }
    const std::string& shownItem(std::size_t row) const { return items_[shown_[row]]; }

    // The selected row of the shown entries; -1 when none is shown.
    int selected() const { return selected_; }
    const std::string* selectedItem() const;
    // Selects `row`, kept within the shown entries.
    void select(int row);
    void moveSelection(int rows) { select(selected_ + rows); }
    void selectFirst() { select(0); }
    void selectLast() { select(int(shown_.size()) - 1); }

private:
    void match();

    std::vector<std::string> items_;
    std::string word_;
    std::vector<std::size_t> shown_;
    int selected_ = -1;
    bool selectsEqual_ = false;
};

} // namespace velmo
