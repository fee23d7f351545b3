#pragma once

#include <string>
#include <string_view>

namespace velmo {

// The main rules' own delimiters. Blank, tab, carriage return and line feed
// are delimiters as well, in every rule set.
inline constexpr std::string_view MainDelimiters = ".[]";

// Characters that end a word in the editors and end a completion.
inline constexpr std::string_view WordBreakChars = "!\"'()*+,-./:;=?[\\]^{|}";

constexpr bool IsWordBreakChar(unsigned char c) {
    return WordBreakChars.find(static_cast<char>(c)) != std::string_view::npos;
}

// Word characters: every code from 33 to 255 except the main rules'
// delimiters and the word-break characters (the letters, the digits, "_",
// "#", "$", "%", "&", "<", ">", "`", "~", "@" and the codes 127 to 255).
constexpr bool IsWordChar(unsigned char c) {
    return c >= 33 && MainDelimiters.find(static_cast<char>(c)) == std::string_view::npos &&
           !IsWordBreakChar(c);
}

// All word characters in code order, for the editors' word-character setting.
const std::string& WordChars();

} // namespace velmo
