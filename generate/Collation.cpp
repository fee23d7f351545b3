/*
 * Orders names by comparing bytes with ASCII case folded, then breaks a tie by the plain bytes.
 */
#include "generate/Collation.h"

#include <algorithm>

namespace velmo {

namespace {

unsigned char FoldAsciiCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int CompareBytes(std::string_view a, std::string_view b, bool foldCase) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Plain char may be signed, which would sort bytes from 0x80 up before the ASCII ones.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (foldCase) {
            x = FoldAsciiCase(x);
            y = FoldAsciiCase(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

int CompareNames(std::string_view a, std::string_view b) {
    const int folded = CompareBytes(a, b, true);
    if (folded != 0)
        return folded;
    // "Door" and "door" tie when folded; here 'D' (68) is below 'd' (100), giving -1.
    return CompareBytes(a, b, false);
}

bool NameLess(std::string_view a, std::string_view b) {
    return CompareNames(a, b) < 0;
}

void SortNames(std::vector<std::string>& names) {
    // Names that compare equal are identical, so the unstable sort still gives one definite
    // result.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NameLess(a, b); });
}

} // namespace velmo
