#pragma once

// The game's rule for comparing names: action and event names, block names
// against an entity's ainame or scriptname, the targetnames and classnames
// its entity searches look for, item names.

#include <cstdint>
#include <string_view>

namespace velmo {

// Names compare as the game compares them: ignoring the case of the ASCII
// letters. Bytes above 127 are compared as they are: the game reads them as
// negative values, which its case fold leaves alone (and outside quotes they
// are blanks to it, so only quoted names can hold them).
char FoldNameByte(char c);
bool NamesEqual(std::string_view a, std::string_view b);
// Equal names (by NamesEqual) hash equal.
std::uint64_t NameHash(std::string_view name);

} // namespace velmo
