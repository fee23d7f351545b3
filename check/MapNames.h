#pragma once

#include "language/Kinds.h"
#include "language/Names.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;

// The names of a map's entities as the game finds them when a script's
// action looks one up, in each dialect: the ainames of its AI characters
// (exact case, and any case), every entity's targetname, the targetnames of
// its ai_markers and of its splines, every entity's scriptname. Entities
// the game removes at spawn (language/Limits.h) and those that single
// player never spawns (`notsingle` set) are not found; the extended game
// also finds the entities of the map's companion entity files.
//
// Built once for a map (the workspace keeps it beside the map's entity
// index); afterwards only read, from any thread.
class MapNames {
public:
    MapNames() = default;
    // The names of `map`; `companions` are the entity files the extended
    // game reads beside it (".ents"), whose names only it finds.
    explicit MapNames(const EntityIndex& map, std::span<const EntityIndex> companions = {});

    // Whether some name of `spaces` (NameSpace bits) in `dialect` is `name`,
    // each space comparing as the game does (exact case for
    // NameSpace::AiName, any case otherwise). With `prefix`, whether one
    // starts with `name` (a trailing `*` of the extended game's markers).
    bool Knows(Dialect dialect, std::uint8_t spaces, std::string_view name,
               bool prefix = false) const;
    // An ainame the map has that equals `name` but for the letter case, as
    // the map writes it; empty when there is none.
    std::string_view AiNameInOtherCase(Dialect dialect, std::string_view name) const;
    // Whether some entity reads the block `name` of a file of `file`'s kind:
    // an AI character of that ainame for the AI script, an entity of that
    // scriptname for the level script, both any case; the player's block is
    // always read.
    bool ReadsBlock(Dialect dialect, ScriptKind file, std::string_view name) const;

    // The entities whose names are kept (in the dialect's reading).
    std::size_t EntityCount(Dialect dialect) const {
        return entities_[dialect == Dialect::Original ? 0 : 1];
    }

private:
    // One name, as the game compares it (any case): where its first
    // spelling stands in text_, the name spaces (NameSpace bits) that hold
    // it in each dialect, and its ainames as written, for the exact-case
    // lookups, chained from `spelling`. Names are kept in the order the map
    // gives them, so that the lookups of one block's names, which the map
    // mostly gives together, read memory that lies together.
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t spelling = kNone;
        std::uint8_t spaces[2] = {0, 0};
    };
    // Open addressing over the entries, at most half of the buckets taken:
    // a part of the name's hash, and its entry + 1 (0: free).
    struct Bucket {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;
    };
    struct Spelling {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint8_t dialects = 0; // DialectBit of each dialect that has it
        std::uint32_t next = kNone;
    };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    void Add(Dialect dialect, const EntityIndex& index);
    void AddName(Dialect dialect, std::uint8_t space, std::string_view name);
    // The entry of `name`, or null.
    const Entry* Find(std::string_view name) const;
    std::string_view View(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(text_).substr(offset, length);
    }
    void Place(std::uint64_t hash, std::uint32_t entry);
    void Grow();

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> hashes_; // of each entry, for growing
    std::vector<Bucket> buckets_;       // a power of two of them
    std::vector<Spelling> spellings_;
    std::size_t entities_[2] = {0, 0};
};

// Whether the map's entity `entity` has `notsingle` set (to a number other
// than 0), so that single player never spawns it.
bool NotInSinglePlayer(const EntityIndex& index, std::size_t entity);

} // namespace velmo
