#pragma once

#include <cstddef>
#include <string_view>

namespace velmo {

// The editors show each byte as the Latin-1 character of its value; these
// compare bytes as those characters after the platform's case folding: A-Z
// and the accented capitals fold to the small letters ("\xc9" to "\xe9"),
// every other byte stays itself.

// Whether `a` and `b` hold the same characters, letter case ignored.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Where `needle` first stands in `text`, letter case ignored, at or after
// `from`; npos when nowhere. `last` gives the last place instead (at or
// before `from`, npos for `from` means from the end).
std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from = 0);
std::size_t FindLastIgnoringCase(std::string_view text, std::string_view needle,
                                 std::size_t from = std::string_view::npos);

} // namespace velmo
