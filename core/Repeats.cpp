#include "core/Repeats.h"

#include <string_view>
#include <unordered_set>

namespace velmo {

std::vector<bool> FirstOccurrences(const std::vector<std::string>& names) {
    std::vector<bool> first(names.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        first[i] = seen.insert(names[i]).second;
    return first;
}

void KeepFirstOccurrences(std::vector<std::string>& names) {
    const std::vector<bool> first = FirstOccurrences(names);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!first[i])
            continue;
        if (kept != i)
            names[kept] = std::move(names[i]);
        ++kept;
    }
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(kept), names.end());
}

} // namespace velmo
