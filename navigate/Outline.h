#pragma once

// The blocks and events of a script pair as one list to pick from, and its
// filtering by what the user types.

#include "navigate/PairLookup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class Outline {
public:
    // A block (event == kNoWord) or one of its events, at its name or at its
    // header's first word.
    struct Entry {
        std::uint32_t block = 0;
        std::uint32_t event = kNoWord;
        ScriptPlace place;
        std::uint32_t textOffset = 0; // the name's first byte in the texts
        std::uint32_t nameLength = 0;
        std::uint32_t headerLength = 0; // 0 for a block
    };

    Outline() = default;
    // Every named block of the AI script, each followed by its events, then
    // those of the level script.
    static Outline Build(PairModels pair);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }

    // The block's names and the event's header words as the file writes
    // them, joined by single blanks; control bytes (a line break inside
    // quotes) show as blanks.
    std::string_view Name(const Entry& entry) const {
        return std::string_view(texts_).substr(entry.textOffset, entry.nameLength);
    }
    std::string_view Header(const Entry& entry) const {
        return std::string_view(texts_).substr(entry.textOffset + entry.nameLength + 1,
                                               entry.headerLength);
    }

    // The entry of event `event` of block `block` of `file` (kNoWord: the
    // block's own), or of the block when the event has none; size() when
    // there is neither.
    std::size_t IndexOf(ScriptKind file, std::uint32_t block, std::uint32_t event) const;

    // The entries that match `query`, as indexes, in the order to show.
    // The query's words (split at blanks) must each occur in the entry's
    // name or header, ignoring the case of ASCII letters. Entries where
    // every word of the query begins a word of the entry (at its start, or
    // after a byte that is no letter or digit: "alarm" in "kessler_alarm")
    // come first, then those where some word occurs inside one; each group
    // in file order. An empty query gives every entry.
    std::vector<std::uint32_t> Filter(std::string_view query) const;

private:
    std::string_view Folded(const Entry& entry) const {
        return std::string_view(folded_).substr(entry.textOffset,
                                                entry.nameLength + 1 + entry.headerLength);
    }

    std::vector<Entry> entries_;
    std::string texts_;
    std::string folded_; // texts_ with the ASCII letters made small
};

} // namespace velmo
