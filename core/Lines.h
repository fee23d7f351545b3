#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMO_LINES_X86 1
#endif

namespace velmo {

// What a line end as the last bytes of a text means: the map file's reading
// counts no line after it, the script files' reading gives a final empty line.
enum class FinalLineEnd { AddsNoLine, AddsEmptyLine };

// The one line walk of the program. CR LF, a lone CR and a lone LF each end a
// line and are not part of it: a line end is an LF, or a CR that no LF
// follows. A line starts at the first byte and after every line end; empty
// bytes have no lines.
//
// The walk reads the bytes 64 at a time as bit masks (with AVX2 when the
// machine has it, chosen at run time; else with SSE2, or byte by byte where
// neither exists): a block without a line end costs a few instructions, and
// a line one bit.

// Calls `onLine(start, end)` for every line of `bytes` in order, where
// [start, end) is the line's text without its line end, and returns how many
// lines there are.
template <typename OnLine>
std::size_t ForEachLine(std::string_view bytes, FinalLineEnd finalLineEnd, OnLine onLine);

// Calls `onLine(index, start, end)` for every line whose first byte is
// `first`, in order, with its line number; returns how many lines there are
// in all. A line's text never starts with CR or LF, so for those no line is
// reported.
template <typename OnLine>
std::size_t ForEachLineStartingWith(std::string_view bytes, char first, FinalLineEnd finalLineEnd,
                                    OnLine onLine);

// The same for a part of the bytes, so that parts can be walked at the same
// time: calls `onLine(endsBefore, start, end)` for every line that starts in
// [from, to) with `first`, where `endsBefore` counts the line ends in
// [from, start), and returns the number of line ends in [from, to). A line
// may end past `to`; the bytes around the part are read as needed.
template <typename OnLine>
std::size_t ForEachLineStartingWithIn(std::string_view bytes, std::size_t from, std::size_t to,
                                      char first, OnLine onLine);

// How many lines `bytes` has when they hold `lineEnds` line ends.
inline std::size_t LineCount(std::string_view bytes, std::size_t lineEnds,
                             FinalLineEnd finalLineEnd) {
    if (bytes.empty())
        return 0;
    const bool endsWithLineEnd = bytes.back() == '\n' || bytes.back() == '\r';
    return lineEnds + (!endsWithLineEnd || finalLineEnd == FinalLineEnd::AddsEmptyLine ? 1 : 0);
}

// The line without the one line end it may end with ("\n", "\r\n" or "\r").
inline std::string_view StripLineEnd(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// ---------------------------------------------------------------- the walk

namespace line_walk {

// 64 bytes as masks: bit k stands for byte k.
struct Masks {
    std::uint64_t lf;
    std::uint64_t cr;
    std::uint64_t first; // bytes equal to the byte asked for
};

// Any machine.
struct ByteMasks {
    static Masks Of(const char* at, char first) {
        Masks masks{0, 0, 0};
        for (unsigned k = 0; k < 64; ++k) {
            const std::uint64_t bit = std::uint64_t(1) << k;
            masks.lf |= at[k] == '\n' ? bit : 0;
            masks.cr |= at[k] == '\r' ? bit : 0;
            masks.first |= at[k] == first ? bit : 0;
        }
        return masks;
    }
};

#if defined(VELMO_LINES_X86)
// Every x86-64 machine.
struct Sse2Masks {
    static Masks Of(const char* at, char first) {
        const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                      wanted = _mm_set1_epi8(first);
        Masks masks{0, 0, 0};
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            const auto bits = [&](__m128i c) {
                return std::uint64_t(
                           static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))))
                       << (16 * part);
            };
            masks.lf |= bits(lf);
            masks.cr |= bits(cr);
            masks.first |= bits(wanted);
        }
        return masks;
    }
};

struct Avx2Masks {
    __attribute__((target("avx2"))) static Masks Of(const char* at, char first) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        return {Bits(low, high, _mm256_set1_epi8('\n')), Bits(low, high, _mm256_set1_epi8('\r')),
                Bits(low, high, _mm256_set1_epi8(first))};
    }
    __attribute__((target("avx2"))) static std::uint64_t Bits(__m256i low, __m256i high,
                                                              __m256i c) {
        return std::uint64_t(
                   static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c)))) |
               std::uint64_t(
                   static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c))))
                   << 32;
    }
};

// Whether this machine runs the AVX2 walk (AVX2 and POPCNT).
bool UseAvx2();
#endif

inline std::uint64_t Below(std::size_t bit) {
    return bit >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bit) - 1;
}

// Reads `bytes` in blocks of 64 from any place; bytes past the end read as
// NUL, which is no line end.
template <typename M> struct Blocks {
    const char* data;
    std::size_t size;
    char first;

    Masks At(std::size_t at) const {
        if (size - at >= 64)
            return M::Of(data + at, first);
        char tail[64] = {};
        std::memcpy(tail, data + at, size - at);
        return M::Of(tail, first);
    }
    // The line ends among the 64 bytes from `at`.
    std::uint64_t Ends(const Masks& masks, std::size_t at) const {
        const bool lfFollows = at + 64 < size && data[at + 64] == '\n';
        return masks.lf |
               (masks.cr & ~((masks.lf >> 1) | (std::uint64_t(lfFollows ? 1 : 0) << 63)));
    }
    // The first line end at or after `from`; `size` when there is none.
    std::size_t NextEnd(std::size_t from) const {
        for (std::size_t at = from; at < size; at += 64)
            if (const std::uint64_t ends = Ends(At(at), at); ends != 0)
                return at + static_cast<std::size_t>(std::countr_zero(ends));
        return size;
    }
    // The end of the text of the line from `start` that the line end at
    // `end` closes (`size`: none): the CR of a CR LF is left out.
    std::size_t TextEnd(std::size_t start, std::size_t end) const {
        return end < size && end > start && data[end] == '\n' && data[end - 1] == '\r' ? end - 1
                                                                                       : end;
    }
};

template <typename M, typename OnLine>
std::size_t EveryLine(std::string_view bytes, FinalLineEnd finalLineEnd, OnLine& onLine) {
    const Blocks<M> blocks{bytes.data(), bytes.size(), '\n'};
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        for (std::uint64_t ends = blocks.Ends(blocks.At(at), at); ends != 0; ends &= ends - 1) {
            const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
            onLine(start, blocks.TextEnd(start, end));
            ++count;
            start = end + 1;
        }
    }
    // The last line has no line end, or a line end closes the bytes.
    if (start < bytes.size() || (!bytes.empty() && finalLineEnd == FinalLineEnd::AddsEmptyLine)) {
        onLine(start, bytes.size());
        ++count;
    }
    return count;
}

template <typename M, typename OnLine>
std::size_t StartingWith(std::string_view bytes, std::size_t from, std::size_t to, char first,
                         OnLine& onLine) {
    const Blocks<M> blocks{bytes.data(), bytes.size(), first};
    const char* const data = bytes.data();
    // A line's text never starts with a line-end byte; for any other first
    // byte, a CR right before it is a lone one, so any CR or LF before a
    // first byte ends a line.
    const std::uint64_t possible = first == '\n' || first == '\r' ? 0 : ~std::uint64_t(0);
    std::uint64_t carry = from == 0 || data[from - 1] == '\n' || data[from - 1] == '\r' ? 1 : 0;
    std::size_t count = 0;
    for (std::size_t at = from; at < to; at += 64) {
        const Masks masks = blocks.At(at);
        const std::uint64_t inPart = Below(to - at);
        const std::uint64_t breaks = masks.lf | masks.cr;
        std::uint64_t starts = masks.first & ((breaks << 1) | carry) & inPart & possible;
        carry = breaks >> 63;
        const std::uint64_t ends = blocks.Ends(masks, at);
        for (; starts != 0; starts &= starts - 1) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(starts));
            const std::uint64_t after = ends & ~Below(bit);
            const std::size_t end = after != 0
                                        ? at + static_cast<std::size_t>(std::countr_zero(after))
                                        : blocks.NextEnd(at + 64);
            onLine(count + static_cast<std::size_t>(std::popcount(ends & Below(bit))), at + bit,
                   blocks.TextEnd(at + bit, end));
        }
        count += static_cast<std::size_t>(std::popcount(ends & inPart));
    }
    return count;
}

#if defined(VELMO_LINES_X86)
// The walks compiled for AVX2, everything they call with them.
template <typename OnLine>
__attribute__((target("avx2,popcnt"), flatten)) std::size_t
EveryLineAvx2(std::string_view bytes, FinalLineEnd finalLineEnd, OnLine& onLine) {
    return EveryLine<Avx2Masks>(bytes, finalLineEnd, onLine);
}

template <typename OnLine>
__attribute__((target("avx2,popcnt"), flatten)) std::size_t
StartingWithAvx2(std::string_view bytes, std::size_t from, std::size_t to, char first,
                 OnLine& onLine) {
    return StartingWith<Avx2Masks>(bytes, from, to, first, onLine);
}
#endif

} // namespace line_walk

template <typename OnLine>
std::size_t ForEachLine(std::string_view bytes, FinalLineEnd finalLineEnd, OnLine onLine) {
#if defined(VELMO_LINES_X86)
    if (line_walk::UseAvx2())
        return line_walk::EveryLineAvx2(bytes, finalLineEnd, onLine);
    return line_walk::EveryLine<line_walk::Sse2Masks>(bytes, finalLineEnd, onLine);
#else
    return line_walk::EveryLine<line_walk::ByteMasks>(bytes, finalLineEnd, onLine);
#endif
}

template <typename OnLine>
std::size_t ForEachLineStartingWithIn(std::string_view bytes, std::size_t from, std::size_t to,
                                      char first, OnLine onLine) {
#if defined(VELMO_LINES_X86)
    if (line_walk::UseAvx2())
        return line_walk::StartingWithAvx2(bytes, from, to, first, onLine);
    return line_walk::StartingWith<line_walk::Sse2Masks>(bytes, from, to, first, onLine);
#else
    return line_walk::StartingWith<line_walk::ByteMasks>(bytes, from, to, first, onLine);
#endif
}

template <typename OnLine>
std::size_t ForEachLineStartingWith(std::string_view bytes, char first, FinalLineEnd finalLineEnd,
                                    OnLine onLine) {
    const std::size_t ends = ForEachLineStartingWithIn(bytes, 0, bytes.size(), first, onLine);
    return LineCount(bytes, ends, finalLineEnd);
}

} // namespace velmo
