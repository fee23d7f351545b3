/*
 * Compares and searches 8-bit text through a table that gives the case-folded character of each
 * byte. Both searches and the equality test rest on SameAt, which checks no bounds, so a caller
 * must first make sure that the needle fits at the given place.
 */
#include "editing/CaseFold.h"

#include <QChar>

#include <array>

namespace velmo {

namespace {

// Built once, on the first call. Entries are 16 bits wide because a fold can leave Latin-1: the
// micro sign 0xb5 folds to U+03BC.
const std::array<char16_t, 256>& FoldTable() {
    static const std::array<char16_t, 256> folded = [] {
        std::array<char16_t, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[std::size_t(c)] = QChar(char16_t(c)).toCaseFolded().unicode();
        return table;
    }();
    return folded;
}

bool SameAt(const std::array<char16_t, 256>& folded, std::string_view text, std::size_t at,
            std::string_view needle) {
    // A plain char may be negative from 0x80 up, so each byte is made unsigned before it indexes
    // the table.
    for (std::size_t i = 0; i < needle.size(); ++i)
        if (folded[static_cast<unsigned char>(text[at + i])] !=
            folded[static_cast<unsigned char>(needle[i])])
            return false;
    return true;
}

} // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameAt(FoldTable(), a, 0, b);
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty() || needle.size() > text.size())
        return std::string_view::npos;
    const std::array<char16_t, 256>& folded = FoldTable();
    const char16_t first = folded[static_cast<unsigned char>(needle[0])];
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at)
        if (folded[static_cast<unsigned char>(text[at])] == first &&
            SameAt(folded, text, at, needle))
            return at;
    return std::string_view::npos;
}

std::size_t FindLastIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty() || needle.size() > text.size())
        return std::string_view::npos;
    const std::array<char16_t, 256>& folded = FoldTable();
    // The search begins no later than the last place where the needle fits: for "AB" in "abcab"
    // that is 5 - 2 = 3, which already matches.
    std::size_t at = std::min(from, text.size() - needle.size());
    for (;; --at) {
        if (SameAt(folded, text, at, needle))
            return at;
        // The place is unsigned, so zero must end the loop before the decrement wraps around.
        if (at == 0)
            return std::string_view::npos;
    }
}

} // namespace velmo
