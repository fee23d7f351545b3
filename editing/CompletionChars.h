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

// The word-break characters of the editors: they end a word and end a
// completion.
bool IsCompletionWordBreakChar(unsigned char c);
// The blank, "()[]." and the word-break characters.
bool IsCompletionEndChar(unsigned char c);
// Every character from code 33 to 255 except ".[]" and the word-break
// characters, as in the editors' own word boundaries.
bool IsCompletionWordChar(unsigned char c);

// The sets above, which follow the editors' word characters.
CompletionChars DefaultCompletionChars();

} // namespace velmo
