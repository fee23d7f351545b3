#pragma once

#include "editing/ColourScheme.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// The entries of all keyword lists in one trie over upper-cased bytes. One
// walk from a token start passes every entry that begins there, shortest
// first, so the longest one followed by a boundary falls out of that walk.
class KeywordTrie {
public:
    struct Entry {
        std::string text;
        StyleId style;
    };

    // A later entry with the same text (in any letter case) replaces the
    // style of an earlier one.
    explicit KeywordTrie(const std::vector<Entry>& entries);

    struct Match {
        std::uint32_t length = 0; // 0: no entry matches
        StyleId style = StyleId::Default;
    };

    // The longest entry that equals the text at `pos`, ignoring letter case,
    // and is followed by a byte marked in `boundary` or by the end of the text.
    Match longestAt(std::string_view text, std::size_t pos,
                    const std::array<bool, 256>& boundary) const {
        Match match;
        std::uint32_t node = 0;
        for (std::size_t i = pos; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (style_[node] >= 0 && boundary[c])
                match = {static_cast<std::uint32_t>(i - pos), static_cast<StyleId>(style_[node])};
            const std::uint8_t symbol = symbol_[c];
            if (symbol == 0)
                return match;
            node = next_[node * stride_ + symbol];
            if (node == 0)
                return match;
        }
        if (style_[node] >= 0)
            match = {static_cast<std::uint32_t>(text.size() - pos),
                     static_cast<StyleId>(style_[node])};
        return match;
    }

    std::size_t nodeCount() const { return style_.size(); }

private:
    std::array<std::uint8_t, 256> symbol_{}; // byte -> symbol, 0 for bytes in no entry
    std::uint32_t stride_ = 1;               // symbols + 1
    std::vector<std::uint32_t> next_;        // child per node and symbol; 0: none
    std::vector<std::int8_t> style_;         // per node: the entry ending there, or -1
};

} // namespace velmo
