#pragma once

#include "language/Kinds.h"
#include "language/Names.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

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
    std::size_t EntityCount(Dialect dialect) const { return Of(dialect).entities; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return NameHash(name); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return NamesEqual(a, b); }
    };
    // Names compared ignoring case; the first spelling of each is kept.
    using AnyCase = std::unordered_set<std::string, Hash, Equal>;
    struct ExactHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>()(name);
        }
    };
    using Exact = std::unordered_set<std::string, ExactHash, std::equal_to<>>;

    struct Names {
        Exact aiExact;
        AnyCase ai;
        AnyCase targets;
        AnyCase markers;
        AnyCase scripts;
        AnyCase splines;
        std::size_t entities = 0;
    };
    void Add(Names& names, Dialect dialect, const EntityIndex& index);
    const Names& Of(Dialect dialect) const { return names_[dialect == Dialect::Original ? 0 : 1]; }

    Names names_[2];
};

// Whether the map's entity `entity` has `notsingle` set, so that single
// player never spawns it. The entity index keeps only its four name keys
// today: until it keeps every key, no entity counts as one.
bool NotInSinglePlayer(const EntityIndex& index, std::size_t entity);

} // namespace velmo
