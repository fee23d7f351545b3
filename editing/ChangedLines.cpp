#include "editing/ChangedLines.h"

#include <algorithm>

namespace velmo {

namespace {

// Appends `range` to sorted, disjoint `ranges`, joining it with the last one
// where they touch or overlap; `range` must not begin before the last one.
template <typename Range> void Append(std::vector<Range>& ranges, Range range) {
    if (!ranges.empty() && ranges.back().end >= range.begin)
        ranges.back().end = std::max(ranges.back().end, range.end);
    else
        ranges.push_back(range);
}

} // namespace

void ChangedLines::markFrom(long line) {
    mark(line, End);
}

void ChangedLines::mark(long from, long to) {
    if (from >= to)
        return;
    std::vector<Range> result;
    result.reserve(ranges_.size() + 1);
    bool placed = false;
    for (const Range& range : ranges_) {
        if (!placed && from <= range.begin) {
            Append(result, Range{from, to});
            placed = true;
        }
        Append(result, range);
    }
    if (!placed)
        Append(result, Range{from, to});
    ranges_ = std::move(result);
}

void ChangedLines::replaced(long first, long last, long added) {
    const long count = std::max(last - first + 1 + added, 1L);
    // Old line numbers map to new ones: lines before `first` stay, lines
    // after `last` move by `added`, lines in between become the new lines.
    auto begin = [&](long x) { return x < first ? x : x > last ? x + added : first; };
    auto end = [&](long x) {
        return x == End || x <= first ? x : x - 1 > last ? x + added : first + count;
    };
    const Range fresh{first, first + count};
    std::vector<Range> result;
    result.reserve(ranges_.size() + 1);
    bool placed = false;
    for (const Range& range : ranges_) {
        const Range moved{begin(range.begin), end(range.end)};
        if (!placed && fresh.begin <= moved.begin) {
            Append(result, fresh);
            placed = true;
        }
        Append(result, moved);
    }
    if (!placed)
        Append(result, fresh);
    ranges_ = std::move(result);
}

void ChangedLines::coloured(long from, long to) {
    if (from >= to)
        return;
    auto first = std::upper_bound(ranges_.begin(), ranges_.end(), from,
                                  [](long line, const Range& range) { return line < range.end; });
    auto last = first;
    while (last != ranges_.end() && last->begin < to)
        ++last;
    if (first == last)
        return;
    // What is left of the first and the last range overlapping [from, to).
    std::vector<Range> kept;
    if (first->begin < from)
        kept.push_back({first->begin, from});
    if (std::prev(last)->end > to)
        kept.push_back({to, std::prev(last)->end});
    const auto at = ranges_.erase(first, last);
    ranges_.insert(at, kept.begin(), kept.end());
}

bool ChangedLines::contains(long line) const {
    return nextFrom(line) == line;
}

long ChangedLines::nextFrom(long line) const {
    const auto range =
        std::upper_bound(ranges_.begin(), ranges_.end(), line,
                         [](long at, const Range& candidate) { return at < candidate.end; });
    return range == ranges_.end() ? End : std::max(range->begin, line);
}

} // namespace velmo
