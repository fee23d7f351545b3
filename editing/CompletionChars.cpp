#include "editing/CompletionChars.h"

#include <string_view>

namespace velmo {

namespace {
constexpr std::string_view kWordBreakChars = "!\"'()*+,-./:;=?[\\]^{|}";
constexpr std::string_view kExtraEndChars = " ()[].";
constexpr std::string_view kNonWordChars = ".[]";
} // namespace

bool IsCompletionWordBreakChar(unsigned char c) {
    return c != 0 && kWordBreakChars.find(char(c)) != std::string_view::npos;
}

bool IsCompletionEndChar(unsigned char c) {
    return IsCompletionWordBreakChar(c) ||
           (c != 0 && kExtraEndChars.find(char(c)) != std::string_view::npos);
}

bool IsCompletionWordChar(unsigned char c) {
    return c >= 33 && !IsCompletionWordBreakChar(c) &&
           kNonWordChars.find(char(c)) == std::string_view::npos;
}

CompletionChars DefaultCompletionChars() {
    return {IsCompletionEndChar, IsCompletionWordChar};
}

} // namespace velmo
