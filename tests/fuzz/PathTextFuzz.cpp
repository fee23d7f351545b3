// Any bytes as a path: their text gives the very bytes back and holds an
// escaped byte exactly when the bytes are no UTF-8. The same input read as a
// text, lone surrogates and all, gives bytes too (the sanitizers watch the
// encoder's reads), and those bytes are a path like any other.

#include "core/PathText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = velmo::PathText(bytes);
    FUZZ_CHECK(velmo::PathBytes(text) == bytes);
    // An escape is a low surrogate of the escapes' range that does not
    // follow a high one (which would make it half of a pair).
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        escaped = escaped || (text[i] >= 0xDC80 && text[i] <= 0xDCFF &&
                              (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF));
    FUZZ_CHECK(escaped == !velmo::IsUtf8(bytes));
    // The input read as code units of a text.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const std::string made = velmo::PathBytes(units);
    FUZZ_CHECK(velmo::PathBytes(velmo::PathText(made)) == made);
    return 0;
}
