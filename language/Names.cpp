#include "language/Names.h"

namespace velmo {

char FoldNameByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldNameByte(a[i]) != FoldNameByte(b[i]))
            return false;
    return true;
}

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(FoldNameByte(c));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace velmo
