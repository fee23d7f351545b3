#pragma once

#include <limits>
#include <vector>

namespace velmo {

// The lines of a document whose colouring is not known to be current: lines
// changed since they were last coloured and lines never coloured. Kept as
// sorted, disjoint ranges of line numbers that move with inserted and
// removed lines.
class ChangedLines {
public:
    static constexpr long End = std::numeric_limits<long>::max() / 2; // past any line

    // Every line, as for a document not coloured yet.
    ChangedLines() { markFrom(0); }

    // Marks `line` and every line after it.
    void markFrom(long line);

    // Marks the lines [from, to).
    void mark(long from, long to);

    // The lines [first, last] were replaced by `last - first + 1 + added`
    // lines of new text; the lines below moved by `added`.
    void replaced(long first, long last, long added);

    // The lines [from, to) have been coloured.
    void coloured(long from, long to);

    bool contains(long line) const;

    // The first marked line at or after `line`, or End.
    long nextFrom(long line) const;

private:
    struct Range {
        long begin;
        long end; // exclusive
    };

    std::vector<Range> ranges_;
};

} // namespace velmo
