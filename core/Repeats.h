#pragma once

#include <string>
#include <vector>

namespace velmo {

// For each entry, whether it is the first of its value in the list (names
// are compared exactly, byte for byte).
std::vector<bool> FirstOccurrences(const std::vector<std::string>& names);

// Removes every repeated entry: each name stays once, at the place of its
// first occurrence, and the first occurrences keep their order.
void KeepFirstOccurrences(std::vector<std::string>& names);

} // namespace velmo
