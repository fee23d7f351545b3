#pragma once

// The line walk of core/Lines.h run by each of its block readers, and a walk
// written byte by byte to hold them against: the tests and the fuzz target
// of the walk share these.

#include "core/Lines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

// A line as the walk reports it: its line number and its text's place.
struct WalkedLine {
    std::size_t index;
    std::size_t start;
    std::size_t end;
    bool operator==(const WalkedLine&) const = default;
};

struct Walk {
    std::vector<WalkedLine> lines;
    std::size_t count = 0; // what the walk returns
    bool operator==(const Walk&) const = default;
};

inline bool IsLineEndByte(char c) {
    return c == '\n' || c == '\r';
}

// Whether a line ends at byte `i`: an LF, or a CR without an LF after it.
inline bool EndsLineAt(std::string_view bytes, std::size_t i) {
    return bytes[i] == '\n' ||
           (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

// Every line, byte by byte.
inline Walk EveryLineByBytes(std::string_view bytes, FinalLineEnd finalLineEnd) {
    Walk walk;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!EndsLineAt(bytes, i))
            continue;
        const std::size_t end = bytes[i] == '\n' && i > start && bytes[i - 1] == '\r' ? i - 1 : i;
        walk.lines.push_back({walk.lines.size(), start, end});
        start = i + 1;
    }
    if (start < bytes.size() || (!bytes.empty() && finalLineEnd == FinalLineEnd::AddsEmptyLine))
        walk.lines.push_back({walk.lines.size(), start, bytes.size()});
    walk.count = walk.lines.size();
    return walk;
}

// The lines that start in [from, to) with `first`, numbered from `from`
// as ForEachLineStartingWithIn numbers them; the count is of the line ends
// in [from, to).
inline Walk StartingWithByBytes(std::string_view bytes, std::size_t from, std::size_t to,
                                char first) {
    Walk walk;
    std::size_t endsBefore = 0;
    for (std::size_t i = 0; i < from; ++i)
        endsBefore += EndsLineAt(bytes, i);
    for (const WalkedLine& line : EveryLineByBytes(bytes, FinalLineEnd::AddsNoLine).lines)
        if (line.start >= from && line.start < to && line.start < line.end &&
            bytes[line.start] == first)
            walk.lines.push_back({line.index - endsBefore, line.start, line.end});
    for (std::size_t i = from; i < to; ++i)
        walk.count += EndsLineAt(bytes, i);
    return walk;
}

// The walks as each block reader runs them.
template <typename Masks> Walk EveryLineWith(std::string_view bytes, FinalLineEnd finalLineEnd) {
    Walk walk;
    auto onLine = [&](std::size_t start, std::size_t end) {
        walk.lines.push_back({walk.lines.size(), start, end});
    };
    walk.count = line_walk::EveryLine<Masks>(bytes, finalLineEnd, onLine);
    return walk;
}

template <typename Masks>
Walk StartingWithWith(std::string_view bytes, std::size_t from, std::size_t to, char first) {
    Walk walk;
    auto onLine = [&](std::size_t index, std::size_t start, std::size_t end) {
        walk.lines.push_back({index, start, end});
    };
    walk.count = line_walk::StartingWith<Masks>(bytes, from, to, first, onLine);
    return walk;
}

// The walks as the program runs them (the reader chosen for this machine).
inline Walk EveryLineAsUsed(std::string_view bytes, FinalLineEnd finalLineEnd) {
    Walk walk;
    walk.count = ForEachLine(bytes, finalLineEnd, [&](std::size_t start, std::size_t end) {
        walk.lines.push_back({walk.lines.size(), start, end});
    });
    return walk;
}

inline Walk StartingWithAsUsed(std::string_view bytes, std::size_t from, std::size_t to,
                               char first) {
    Walk walk;
    walk.count = ForEachLineStartingWithIn(
        bytes, from, to, first, [&](std::size_t index, std::size_t start, std::size_t end) {
            walk.lines.push_back({index, start, end});
        });
    return walk;
}

// Runs `check(name, every, startingWith)` for each way the walk can run on
// this machine, `every(bytes, finalLineEnd)` and `startingWith(bytes, from,
// to, first)` being that way's walks.
template <typename Check> void ForEachWalker(const Check& check) {
    check("as used", EveryLineAsUsed, StartingWithAsUsed);
    check("bytes", EveryLineWith<line_walk::ByteMasks>, StartingWithWith<line_walk::ByteMasks>);
#if defined(VELMO_LINES_X86)
    check("SSE2", EveryLineWith<line_walk::Sse2Masks>, StartingWithWith<line_walk::Sse2Masks>);
#endif
}

} // namespace velmo::test
