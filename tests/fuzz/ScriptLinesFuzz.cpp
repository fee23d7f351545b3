// Reads arbitrary bytes as a script file and writes them back by the file
// format: a file that uses one line-end style throughout comes back byte for
// byte, and writing any file a second time changes nothing more.

#include "core/ScriptFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velmo::LineEndStyle;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The kinds of line end the bytes use (CR LF, lone LF, lone CR), as bits.
unsigned LineEndKinds(std::string_view bytes) {
    unsigned kinds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            kinds |= 2;
        } else if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                kinds |= 1;
                ++i;
            } else {
                kinds |= 4;
            }
        }
    }
    return kinds;
}

LineEndStyle StyleOfKind(unsigned kind) {
    return kind == 2 ? LineEndStyle::LF : kind == 4 ? LineEndStyle::CR : LineEndStyle::CRLF;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = velmo::SplitScriptLines(bytes);
    const LineEndStyle detected = velmo::DetectLineEndStyle(bytes);

    FUZZ_CHECK(lines.empty() == bytes.empty());
    for (const std::string& line : lines)
        FUZZ_CHECK(std::none_of(line.begin(), line.end(), IsLineEnd));
    // A final line end gives a final empty line.
    if (!bytes.empty() && IsLineEnd(bytes.back()))
        FUZZ_CHECK(lines.back().empty());

    const unsigned kinds = LineEndKinds(bytes);
    if (kinds == 0 || kinds == 1 || kinds == 2 || kinds == 4) {
        FUZZ_CHECK(detected == StyleOfKind(kinds));
        FUZZ_CHECK(velmo::JoinScriptLines(lines, detected) == bytes);
        FUZZ_CHECK(velmo::NormaliseLineEnds(bytes, detected) == bytes);
    }

    for (const LineEndStyle style : {LineEndStyle::CRLF, LineEndStyle::LF, LineEndStyle::CR}) {
        const std::string written = velmo::NormaliseLineEnds(bytes, style);
        FUZZ_CHECK(written == velmo::JoinScriptLines(lines, style));
        // Read back, the written file has the same lines and the style it
        // was written in, and writing it again gives the same bytes.
        FUZZ_CHECK(velmo::SplitScriptLines(written) == lines);
        if (lines.size() > 1)
            FUZZ_CHECK(velmo::DetectLineEndStyle(written) == style);
        FUZZ_CHECK(velmo::NormaliseLineEnds(written, style) == written);
    }
    return 0;
}
