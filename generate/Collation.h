#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The one order of every sorted name list of the program (the generated
// skeleton, the name lists and menus filled at the loading dialog's OK).
//
// Ascending by bytes taken as unsigned values, with the ASCII letters A-Z
// folded onto a-z; names that are equal after folding are ordered by their
// plain bytes, so "Door" < "door" and only identical names compare equal.
// A shorter name comes before every longer name it begins.
//
// Only ASCII letters are folded: names are 8-bit bytes of an unknown code
// page, so a byte of 0x80 or above has no known case partner and is
// compared as it is (after every ASCII character).
//
// Returns a negative value, zero or a positive value as `a` comes before,
// equals or comes after `b`.
int CompareNames(std::string_view a, std::string_view b);

// CompareNames(a, b) < 0, for sorting.
bool NameLess(std::string_view a, std::string_view b);

// Sorts the names in place in CompareNames order.
void SortNames(std::vector<std::string>& names);

} // namespace velmo
