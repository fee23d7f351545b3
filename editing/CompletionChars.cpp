/*
 * Decides which bytes end the word a completion list matches and which belong to a word, building
 * on the editors' own character classes.
 */
#include "editing/CompletionChars.h"

#include "editing/WordChars.h"

#include <string_view>

namespace velmo {

namespace {
constexpr std::string_view kExtraEndChars = " ()[].";
} // namespace

bool IsCompletionEndChar(unsigned char c) {
    return IsWordBreakChar(c) || (c != 0 && kExtraEndChars.find(char(c)) != std::string_view::npos);
}

CompletionChars DefaultCompletionChars() {
    return {IsCompletionEndChar, [](unsigned char c) { return IsWordChar(c); }};
}

} // namespace velmo
