#pragma once

#include <functional>

namespace velmo {

// The character classes a completion list works with. The current word
// stops at an end character; the end of the word at the caret is found by
// word characters.
struct CompletionChars {
    std::function<bool(unsigned char)> isEndChar;
    std::function<bool(unsigned char)> isWordChar;
};

// The end characters: the blank, "()[]." and the editors' word-break
// characters.
bool IsCompletionEndChar(unsigned char c);

// End characters as above, word characters as the editors have them.
CompletionChars DefaultCompletionChars();

} // namespace velmo
