/*
 * Marks the first entry of each value through a hash table of positions, then closes the gaps in
 * place from those marks, so the marking is complete before any string moves.
 */
#include "core/Repeats.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace velmo {

// Open addressing over the names' places: no allocation per name.
std::vector<bool> FirstOccurrences(const std::vector<std::string>& names) {
    std::vector<bool> first(names.size());
    std::size_t size = 16;
    // Two slots or more per name keep the table at most half full, so the probing below always
    // reaches a free slot; 9 names give 32 slots. The size stays a power of two, which the mask
    // needs.
    while (size < names.size() * 2)
        size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::size_t> places(size, 0); // a name's place + 1, or 0 when free
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t slot = hash(names[i]) & mask;
        while (places[slot] != 0 && names[places[slot] - 1] != names[i])
            slot = (slot + 1) & mask;
        if (places[slot] == 0) {
            places[slot] = i + 1;
            first[i] = true;
        }
    }
    return first;
}

void KeepFirstOccurrences(std::vector<std::string>& names) {
    const std::vector<bool> first = FirstOccurrences(names);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!first[i])
            continue;
        // Until the first repeat both places are equal, and a string must not be moved onto
        // itself.
        if (kept != i)
            names[kept] = std::move(names[i]);
        ++kept;
    }
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(kept), names.end());
}

} // namespace velmo
