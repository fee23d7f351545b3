/*
 * Ranks candidate names by their edit distance to a mistyped word and keeps the closest few in a
 * small fixed array. NearestNames derives an edit budget from the word's length, drops candidates
 * whose length alone exceeds it, and hands the rest to Distance, which gives up once the budget is
 * spent. NameDistance runs the same calculation with a limit too large to cut it short.
 */
#include "language/Suggest.h"

#include "language/Names.h"

#include <algorithm>

namespace velmo {

namespace {

constexpr std::size_t kLongest = 64;
// Above any real distance, which is at most 64 here, so it works both as the "too far" result and
// as a limit that is never reached.
constexpr std::size_t kFar = 1000;

std::size_t Allowed(std::size_t length) {
    return length <= 4 ? 1 : length <= 8 ? 2 : 3;
}

// Optimal string alignment over three rolling rows on the stack; kFar as
// soon as every alignment costs more than `limit`.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
    // Has to come before the folding loops: fa and fb hold kLongest bytes each.
    if (a.size() > kLongest || b.size() > kLongest)
        return kFar;
    // Each edit changes the length by at most one, so 3 bytes against 6 need at least 3 edits.
    if (std::max(a.size(), b.size()) - std::min(a.size(), b.size()) > limit)
        return kFar;
    char fa[kLongest];
    char fb[kLongest];
    for (std::size_t i = 0; i < a.size(); ++i)
        fa[i] = FoldNameByte(a[i]);
    for (std::size_t j = 0; j < b.size(); ++j)
        fb[j] = FoldNameByte(b[j]);
    std::size_t rows[3][kLongest + 1];
    std::size_t* before = rows[0];
    std::size_t* last = rows[1];
    std::size_t* row = rows[2];
    for (std::size_t j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t least = i;
        const char ca = fa[i - 1];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const char cb = fb[j - 1];
            std::size_t best = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (ca != cb)});
            // A swap of neighbours costs 1, so "ab" to "ba" is 1 and not 2. The i > 1 test also
            // keeps `before` from being read while it is still unfilled.
            if (i > 1 && j > 1 && ca == fb[j - 2] && fa[i - 2] == cb)
                best = std::min(best, before[j - 2] + 1);
            row[j] = best;
            least = std::min(least, best);
        }
        // Later rows cannot fall below this row's minimum, not even through a swap, which reaches
        // back two rows but adds 1.
        if (least > limit)
            return kFar;
        std::size_t* spare = before;
        before = last;
        last = row;
        row = spare;
    }
    return last[b.size()];
}

} // namespace

std::size_t NameDistance(std::string_view a, std::string_view b) {
    return Distance(a, b, kFar);
}

Suggestions NearestNames(std::string_view word, std::span<const std::string_view> candidates) {
    Suggestions found;
    std::array<std::size_t, Suggestions::kMost> distances{};
    const std::size_t allowed = Allowed(word.size());
    for (const std::string_view candidate : candidates) {
        const std::size_t length =
            std::max(word.size(), candidate.size()) - std::min(word.size(), candidate.size());
        if (length > allowed)
            continue;
        const std::size_t distance = Distance(word, candidate, allowed);
        if (distance == 0 || distance > allowed)
            continue;
        // Insert in order of distance; a later candidate goes after equal ones.
        std::size_t at = found.count;
        // The strict comparison leaves equal distances in candidate order.
        while (at > 0 && distances[at - 1] > distance)
            --at;
        if (at == Suggestions::kMost)
            continue;
        // With a full list of 3, end is 2: the shift overwrites the last entry, which drops out.
        const std::size_t end = std::min(found.count, Suggestions::kMost - 1);
        for (std::size_t k = end; k > at; --k) {
            found.names[k] = found.names[k - 1];
            distances[k] = distances[k - 1];
        }
        found.names[at] = candidate;
        distances[at] = distance;
        found.count = std::min(found.count + 1, Suggestions::kMost);
    }
    return found;
}

} // namespace velmo
