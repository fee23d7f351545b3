#include "language/Names.h"

#include <algorithm>
#include <cstring>

namespace velmo {

char FoldNameByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

namespace {

// Eight bytes with their ASCII capitals made small, all at once: a byte
// gets 0x20 added when it lies in 'A'..'Z' (bytes above 127 stay as they
// are).
std::uint64_t FoldEight(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;     // high bit: at least 'A'
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes; // high bit: past 'Z'
    const std::uint64_t capitals = fromA & ~pastZ & ~x & kHigh;
    return x | (capitals >> 2);
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    hash = (hash ^ value) * 0x9e3779b97f4a7c15ULL;
    return hash ^ (hash >> 29);
}

// Eight bytes of `text` from `at`.
std::uint64_t Eight(std::string_view text, std::size_t at) {
    std::uint64_t chunk;
    std::memcpy(&chunk, text.data() + at, 8);
    return chunk;
}

// A text of fewer than eight bytes in the low bytes of a number.
std::uint64_t Short(std::string_view text) {
    std::uint64_t chunk = 0;
    for (std::size_t i = text.size(); i > 0; --i)
        chunk = (chunk << 8) | static_cast<unsigned char>(text[i - 1]);
    return chunk;
}

} // namespace

// Eight bytes at a time; a text of eight bytes or more ends with the eight
// bytes before its end, which may overlap the ones before.
bool NamesEqual(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const auto same = [](std::uint64_t x, std::uint64_t y) {
        return x == y || FoldEight(x) == FoldEight(y);
    };
    if (size < 8)
        return same(Short(a), Short(b));
    for (std::size_t at = 0; at + 8 < size; at += 8)
        if (!same(Eight(a, at), Eight(b, at)))
            return false;
    return same(Eight(a, size - 8), Eight(b, size - 8));
}

std::uint64_t NameHash(std::string_view name) {
    const std::size_t size = name.size();
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ size;
    if (size < 8) {
        hash = Mix(hash, FoldEight(Short(name)));
    } else {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            hash = Mix(hash, FoldEight(Eight(name, at)));
        hash = Mix(hash, FoldEight(Eight(name, size - 8)));
    }
    // The finaliser of splitmix64: every bit, the low ones too, depends on
    // every byte.
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
    return hash ^ (hash >> 31);
}

} // namespace velmo
