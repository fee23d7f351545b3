/*
 * Finds the word left of the caret, the span a completion replaces and the place of the popup, and
 * keeps a list's matches and selection, all without touching an editor or a window. In
 * CompletionState a change of the entries or of the word ends in match(), so the stored row
 * indexes stay valid for the entries they point into.
 */
#include "editing/Completion.h"

#include "editing/CaseFold.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace velmo {

CurrentWord FindCurrentWord(std::string_view line, std::size_t caret,
                            const CompletionChars& chars) {
    if (caret > line.size())
        return {caret, {}};
    std::size_t start = caret;
    while (start > 0) {
        // The cast keeps accented Latin-1 letters above 127; as a signed char they would be
        // negative and end the word at the test for 32. With "." an end character, "say foo.ba"
        // and caret 10 give start 8 and "ba".
        const auto c = static_cast<unsigned char>(line[start - 1]);
        if (c <= 32 || chars.isEndChar(c))
            break;
        --start;
    }
    return {start, std::string(line.substr(start, caret - start))};
}

std::size_t WordEnd(std::string_view line, std::size_t caret, const CompletionChars& chars) {
    std::size_t end = caret;
    while (end < line.size() && chars.isWordChar(static_cast<unsigned char>(line[end])))
        ++end;
    return end;
}

Span SpanToReplace(std::string_view line, std::size_t start, std::size_t caret, ReplaceTo to,
                   const CompletionChars& chars) {
    const std::size_t end = to == ReplaceTo::Caret ? caret : WordEnd(line, caret, chars);
    return {start, std::max(start, end)};
}

bool MatchesWord(std::string_view entry, std::string_view word) {
    if (entry.size() < word.size())
        return false;
    return SameIgnoringCase(entry.substr(0, word.size()), word);
}

QPoint PopupPosition(const QRect& caretLine, const QSize& popup, const QRect& desktop) {
    constexpr int kRightGap = 5;
    constexpr int kAboveGap = 2;
    const int desktopRight = desktop.x() + desktop.width();
    const int desktopBottom = desktop.y() + desktop.height();
    int x = caretLine.x();
    int y = caretLine.y() + caretLine.height();
    // On a desktop from 0 to 1000, a popup 200 wide at x 900 would end at 1100, so it moves to
    // 1000 - 5 - 200 = 795.
    if (x + popup.width() > desktopRight)
        x = std::max(desktop.x(), desktopRight - kRightGap - popup.width());
    if (y + popup.height() > desktopBottom)
        y = std::max(desktop.y(), caretLine.y() - kAboveGap - popup.height());
    return {x, y};
}

void CompletionState::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    match();
}

void CompletionState::setItems(std::vector<std::string> items, std::string word) {
    items_ = std::move(items);
    word_ = std::move(word);
    match();
}

void CompletionState::clearItems() {
    items_.clear();
    match();
}

void CompletionState::setWord(std::string word) {
    word_ = std::move(word);
    match();
}

void CompletionState::appendToWord(char c) {
    word_.push_back(c);
    match();
}

void CompletionState::dropLastOfWord() {
    if (!word_.empty())
        word_.pop_back();
    match();
}

const std::string* CompletionState::selectedItem() const {
    return selected_ < 0 ? nullptr : &shownItem(std::size_t(selected_));
}

void CompletionState::select(int row) {
    // Nothing shown is handled apart because clamp needs a lower bound that is not above the upper
    // one, which would be -1 here.
    selected_ = shown_.empty() ? -1 : std::clamp(row, 0, int(shown_.size()) - 1);
}

void CompletionState::match() {
    shown_.clear();
    if (word_.empty()) {
        // Every entry begins with no word: tens of thousands of names at once.
        shown_.resize(items_.size());
        std::iota(shown_.begin(), shown_.end(), std::size_t(0));
    } else {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (MatchesWord(items_[i], word_))
                shown_.push_back(i);
    }
    selected_ = shown_.empty() ? -1 : 0;
    // For the word "ai" with "ai_run" and "AI" shown, this moves the selection from row 0 to row
    // 1.
    if (selectsEqual_)
        for (std::size_t row = 0; row < shown_.size(); ++row)
            if (items_[shown_[row]].size() == word_.size() &&
                SameIgnoringCase(items_[shown_[row]], word_)) {
                selected_ = int(row);
                break;
            }
}

} // namespace velmo
