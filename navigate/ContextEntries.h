#pragma once

// What context completion offers where the caret stands, by what stands
// there (navigate/Position.h) and the language's kinds: the dialect's
// action names where an action goes, its event names where an event goes,
// the map's names for a block's name, and for an argument what its slot
// takes.

#include "language/Kinds.h"
#include "navigate/PairLookup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmo {

class EntityIndex;

struct ContextEntry {
    std::string text;   // as it is inserted
    std::string detail; // one line on what it is; may be empty
};

// The entries for a word typed from `offset` (the start of the word being
// typed) in `file`:
//  - an argument naming something of the map: for a slot that takes AI names
//    or script names the pair's block names first, then the map's names of
//    the slot's kinds (ai_marker and spline targetnames, targetnames, AI
//    names, script names), each kind in map order; with the map only;
//  - the NAME of a `trigger NAME` event: the events of the block the
//    argument before it names (its first block in the AI script, then in
//    the level script);
//  - a block of this file: its block names; an item or weapon: the
//    dialect's item names that fit; a keyword: the slot's words;
//  - an action's name: the dialect's action names with their summaries; an
//    event's name: the event names with theirs; a block's name: the map's
//    AI names (AI script) or script names (level script);
//  - inside a comment, and anything else: nothing.
// Each name comes once (names equal but for the case of their letters count
// as one).
// With `pastWord`, blanks stand between a word that ends at `offset` and the
// word being typed (the caret past the line's end).
// Each entry's detail says what it is: an action's or event's summary, the
// classname of the map's entity that has the name, the file a block is in,
// the block an event is of, an item's type, "keyword".
std::vector<ContextEntry> ContextEntries(PairModels pair, const EntityIndex* map, Dialect dialect,
                                         ScriptKind file, std::size_t offset,
                                         bool pastWord = false);

// The map's names that the entries offer, for the name spaces of a slot
// (NameSpace bits): each list without repeats, kind after kind as above,
// each with its entity's classname. A list is made the first time it is
// asked for and kept, so that a caller who keeps these for its map, which
// does not change, lists tens of thousands of names at the cost of a copy.
class MapNameLists {
public:
    explicit MapNameLists(const EntityIndex& map);
    const EntityIndex& Map() const { return map_; }
    const std::vector<ContextEntry>& Of(std::uint8_t names) const;
    // The NameHash of each of those names, in the same order.
    const std::vector<std::uint64_t>& HashesOf(std::uint8_t names) const;

private:
    struct List {
        std::uint8_t names = 0;
        std::vector<ContextEntry> entries;
        std::vector<std::uint64_t> hashes;
    };
    const List& ListOf(std::uint8_t names) const;

    const EntityIndex& map_;
    mutable std::vector<List> lists_;
};

// The same with the map's names of `map`.
std::vector<ContextEntry> ContextEntries(PairModels pair, const MapNameLists& map, Dialect dialect,
                                         ScriptKind file, std::size_t offset,
                                         bool pastWord = false);

// Whether completion opens by itself at `offset`, between words, once a
// blank is typed: where an argument goes whose slot names something (of
// the map, of the pair, an item) or takes a keyword; not in a comment, not
// where the slot takes a number or free text.
bool CompletesByItself(const ScriptModel& model, Dialect dialect, std::size_t offset,
                       bool pastWord = false);

} // namespace velmo
