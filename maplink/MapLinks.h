#pragma once

// The links between a script pair and the map that goes with it, for the
// map view: the entity a place of a script names, where a click on an
// entity's mark leads, the route of an event's character, the checker's
// problems by entity, and the side lists (the names the pair gives that the
// map lacks, the entities of the script kinds that no script names). Plain
// C++ over the models, the problems and the entity index; no widgets.

#include "check/ScriptModel.h"
#include "geometry/ViewLogic.h"
#include "language/Kinds.h"
#include "navigate/PairLookup.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmo {

class EntityIndex;
class MapNames;

// The first entity that has `name` in one of the name spaces `nameSpaces`
// (NameSpace bits): a targetname (any entity's, an ai_marker's, a spline's),
// an ainame (the one of the same case first), a scriptname. Names compare
// ignoring case; with `prefix`, the first entity whose name starts with it.
std::optional<std::size_t> EntityNamed(const EntityIndex& map, std::uint8_t nameSpaces,
                                       std::string_view name, bool prefix = false);

// The entity whose name a caret at `offset` of `model` stands on: a block's
// name (in the AI script the AI character of that ainame, in the level
// script the scripted entity of that scriptname), an argument whose slot
// names something of the map or a block, or a word of an event's header
// that names an AI character. Nothing elsewhere, or when the map lacks it.
std::optional<std::size_t> EntityAt(const ScriptModel& model, Dialect dialect,
                                    const EntityIndex& map, std::size_t offset);

// Where a click on an entity's mark leads: an AI character's block in the
// AI script, a scripted entity's block in the level script; else (a marker,
// or an entity whose block the pair lacks) the lines that give one of its
// names.
struct MarkLink {
    enum class Kind : std::uint8_t { Block, Lines, None };
    Kind kind = Kind::None;
    ScriptPlace place;            // Block: the block's name
    std::string name;             // the name the entity's mark shows
    std::vector<Reference> lines; // Lines: AI script first, then by place
    std::string message;          // what the status bar says of it
};
MarkLink LinkOfEntity(PairModels pair, Dialect dialect, const EntityIndex& map, std::size_t entity);

// Whether an argument slot walks the character to a marker: it names an
// ai_marker.
bool WalksToMarker(const ArgSlot& slot);

// The route of the event a caret at `offset` of the AI script stands in:
// its character (the entity whose ainame is the block's name: of a header
// of several names, the first the map has) and the markers its
// marker-walking actions go to, in the event's order; a marker the map
// lacks has no entity. Empty outside an event, and for an event that walks
// to no marker.
Route RouteAt(const ScriptModel& ai, Dialect dialect, const EntityIndex& map, std::size_t offset);

// The problems by the entities they are about: an entity is concerned when
// one of a problem's names (the block it stands in, the names it looks up)
// is its ainame, scriptname or targetname. One entry per entity, in map
// order: the worst severity, the count, the first problem's message.
std::vector<EntityProblem> ProblemsByEntity(std::span<const ScriptProblem> problems,
                                            const EntityIndex& map);
// Joins into `into` the entries of other problems (both in map order): the
// worse severity, the counts added, the first message kept.
void JoinEntityProblems(std::vector<EntityProblem>& into, std::vector<EntityProblem> more);

// A name the pair gives where the map is looked up (an argument that names
// something of the map, a name of an AI's or a scripted entity's block)
// and that the checks do not find in the map.
struct MissingName {
    std::string name;            // as the first line that gives it writes it
    std::uint8_t nameSpaces = 0; // where the map lacks it (NameSpace bits)
    bool prefix = false;         // a star slot's name with its trailing `*`
    ScriptPlace first;           // where the pair first gives it
    std::size_t uses = 0;
};

struct SideLists {
    std::vector<MissingName> missing; // by their first place, AI script first
    std::vector<std::size_t> unnamed; // entities, in map order
};

// The side lists of the pair and its map. A name is missing when the checks
// do not find it among `names`, the names the game finds in the map and, in
// the extended game, in its companion entity files (by default those of
// `map` alone). An entity of the script kinds (an AI character, a marker, a
// scripted entity) of `map` is named when the pair gives its ainame,
// targetname or scriptname as a block's name (any name of a header) or in
// an argument that names something (a trailing `*` of a star slot names
// every entity its prefix starts); `player` and `self` name no entity.
SideLists CollectSideLists(PairModels pair, Dialect dialect, const EntityIndex& map);
SideLists CollectSideLists(PairModels pair, Dialect dialect, const EntityIndex& map,
                           const MapNames& names);

// The names the checker says the map lacks (problems whose code says so,
// with the name as their last name) that `listed` does not hold, each at
// its first problem's place, in the problems' order.
std::vector<MissingName> MissingFromProblems(std::span<const ScriptProblem> problems,
                                             const std::vector<MissingName>& listed);

// The names of a side list of missing names, by their hashes: made with
// the list, off the window's thread, to set other names against it.
using MissingNameSet = std::unordered_set<std::uint64_t>;
MissingNameSet NamesOf(const std::vector<MissingName>& listed);

// MissingFromProblems of each file's problems, gathered a part at a time
// (many problems never hold the window up) and then set cheaply against side
// lists that change more often than the problems do.
class ProblemMissingNames {
public:
    // The next part of `file`'s problems (each file's parts in order).
    void Add(ScriptKind file, std::span<const ScriptProblem> part);
    // Once every part is in: sorts the names by their place.
    void Finish();
    // The names of the problems that `listed` does not hold: for each file,
    // MissingFromProblems(its problems, the listed names), AI script first
    // and by place.
    std::vector<MissingName> Besides(const MissingNameSet& listed) const;

private:
    std::vector<MissingName> found_;
    MissingNameSet seen_[2]; // by file
};

// The name spaces in words: "ai_marker", "targetname or ainame".
std::string NameSpacesText(std::uint8_t nameSpaces);

} // namespace velmo
