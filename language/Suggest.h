#pragma once

// "Did you mean": the known names nearest to a word that is none of them.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace velmo {

struct Suggestions {
    static constexpr std::size_t kMost = 3;
    std::array<std::string_view, kMost> names{}; // nearest first; views into the candidates
    std::size_t count = 0;

    std::span<const std::string_view> List() const { return {names.data(), count}; }
};

// The distance between two names: insertions, deletions, replacements and
// swaps of neighbouring bytes, ignoring case as names compare. Names longer
// than 64 bytes count as far from everything.
std::size_t NameDistance(std::string_view a, std::string_view b);

// Up to three candidates nearest to `word`, nearest first, ties in the
// candidates' order. Only candidates close enough to be a slip count: at
// most 1 edit for words of up to 4 bytes, 2 for up to 8, 3 beyond. A
// candidate equal to `word` (ignoring case) is no suggestion. No allocation.
Suggestions NearestNames(std::string_view word, std::span<const std::string_view> candidates);

} // namespace velmo
