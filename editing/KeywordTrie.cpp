/*
 * Builds the trie as flat tables that longestAt walks: bytes map to small symbols, each node owns
 * a row of `stride_` children, and a parallel table holds its style. Symbols must be complete
 * before the first row is made, because their number fixes the row length.
 */
#include "editing/KeywordTrie.h"

namespace velmo {

namespace {

unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

KeywordTrie::KeywordTrie(const std::vector<Entry>& entries) {
    // Letters of either case share the symbol of the upper-case letter.
    std::uint8_t symbols = 0;
    // Lower-case letters get no symbol of their own, so at most 230 are handed out and the 8-bit
    // counter cannot overflow.
    for (const Entry& entry : entries)
        for (const char ch : entry.text) {
            const unsigned char c = Upper(static_cast<unsigned char>(ch));
            if (symbol_[c] == 0)
                symbol_[c] = ++symbols;
        }
    for (int c = 'a'; c <= 'z'; ++c)
        symbol_[c] = symbol_[c - 'a' + 'A'];
    stride_ = symbols + 1u;

    next_.assign(stride_, 0);
    style_.assign(1, -1);
    for (const Entry& entry : entries) {
        if (entry.text.empty())
            continue;
        std::uint32_t node = 0;
        for (const char ch : entry.text) {
            const std::uint8_t symbol = symbol_[static_cast<unsigned char>(ch)];
            std::uint32_t child = next_[node * stride_ + symbol];
            // Node 0 is the root and nobody's child, so 0 can stand for a missing child.
            if (child == 0) {
                child = static_cast<std::uint32_t>(style_.size());
                next_[node * stride_ + symbol] = child;
                next_.resize(next_.size() + stride_, 0);
                style_.push_back(-1);
            }
            node = child;
        }
        style_[node] = static_cast<std::int8_t>(entry.style);
    }
}

} // namespace velmo
