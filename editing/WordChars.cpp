/*
 * Gathers the bytes IsWordChar accepts into a string built once.
 */
#include "editing/WordChars.h"

namespace velmo {

const std::string& WordChars() {
    static const std::string chars = [] {
        std::string result;
        // An unsigned char counter would wrap and loop forever.
        for (int c = 33; c <= 255; ++c)
            if (IsWordChar(static_cast<unsigned char>(c)))
                result += static_cast<char>(c);
        return result;
    }();
    return chars;
}

} // namespace velmo
