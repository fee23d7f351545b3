#pragma once

// The fuzz targets of a script pair read one input as the ".ai" text, the
// ".script" text and a map, split by a separator line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo::fuzz {

inline constexpr std::string_view kPairSeparator = "\n#~#\n";

struct PairInput {
    // The ".ai" text, the ".script" text and the map's bytes.
    std::array<std::string_view, 3> parts;
    // Whether the input gave a map (it had a second separator).
    bool hasMap = false;
};

inline PairInput SplitPairInput(const std::uint8_t* data, std::size_t size) {
    PairInput input;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t part = 0; part < input.parts.size(); ++part) {
        const std::size_t separator = part < 2 ? rest.find(kPairSeparator) : std::string_view::npos;
        input.parts[part] = rest.substr(0, separator);
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + kPairSeparator.size());
        input.hasMap = part == 1;
    }
    return input;
}

} // namespace velmo::fuzz
