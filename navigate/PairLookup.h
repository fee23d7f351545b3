#pragma once

// Lookups over the two models of a script pair, for the navigation commands:
// the word at the caret and what it is, where a `trigger` leads, and what
// names a block.

#include "check/ScriptModel.h"
#include "language/Kinds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;
struct ArgSlot;

// Both files of a pair, read: the AI script and the level script.
struct PairModels {
    const ScriptModel& ai;
    const ScriptModel& level;

    const ScriptModel& Of(ScriptKind kind) const { return kind == ScriptKind::Ai ? ai : level; }
};

// A word of one file of a pair: its bytes (quotes included) and where it
// stands (1-based line and column in bytes).
struct ScriptPlace {
    ScriptKind file = ScriptKind::Ai;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

ScriptPlace PlaceOf(const ScriptModel& model, std::uint32_t word);

// The line that holds `offset`, without its line end (CR, LF or CR LF).
std::string_view LineAround(std::string_view bytes, std::size_t offset);

// The word a caret at `offset` stands in, or right after; kNoWord when there
// is none (blanks, a comment, a brace the game passes over).
std::uint32_t WordAtCaret(const ScriptModel& model, std::size_t offset);

// What a word is in its file.
struct WordRole {
    enum class Kind : std::uint8_t { None, BlockName, Header, Action, Attribute };
    Kind kind = Kind::None;
    std::uint32_t block = kNoWord;
    std::uint32_t event = kNoWord;
    std::uint32_t action = kNoWord;
    // The word's place in its header, action line or among its block's
    // names, from 0.
    std::uint32_t index = 0;
};
WordRole RoleOf(const ScriptModel& model, std::uint32_t word);

// The words of a block's header that are its names, as indexes of its
// model's words, for a range-for: `for (std::uint32_t word : NameWords(block))`.
struct NameWordRange {
    struct Iterator {
        std::uint32_t word = 0;
        std::uint32_t operator*() const { return word; }
        Iterator& operator++() {
            ++word;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    std::uint32_t first = 0;
    std::uint32_t last = 0; // past the last
    Iterator begin() const { return {first}; }
    Iterator end() const { return {last}; }
};
// None for a block without a name.
inline NameWordRange NameWords(const ScriptBlock& block) {
    if (block.name == kNoWord)
        return {};
    return {block.name, block.name + block.nameCount};
}
// The word of block `block`'s header that is `name` (ignoring case), or
// kNoWord: a header may give a block several names (`guard_1 guard_2 {`),
// and the block is the block of each.
std::uint32_t BlockNameWord(const ScriptModel& model, const ScriptBlock& block,
                            std::string_view name);
// The first block named `name` (ignoring case) by any name of its header,
// the one the game runs, or kNoWord. An empty name names no block, nor
// (below) an event.
std::uint32_t FirstBlockNamed(const ScriptModel& model, std::string_view name);
// The first event `trigger EVENT` of block `block`, or kNoWord.
std::uint32_t TriggerEventOf(const ScriptModel& model, std::uint32_t block, std::string_view event);

// Where a name leads. An argument that names a block (a `trigger`'s NAME, a
// `gotocast`'s AI, an `alertentity`'s target that is a block, ...) leads to
// the first block of that name in the AI script, or else in the level
// script; with the name of a `trigger` event after it (and on that event's
// name), to the event `trigger EVENT` of that block when it has one. A name
// that is no block leads to the map, which says where it has it. On an
// action's own word, the action's first argument that names something is
// taken. An empty name (`""`) leads nowhere: the outcome is None.
struct Definition {
    enum class Outcome : std::uint8_t {
        None,         // the caret stands on no name: nothing moves
        Event,        // the event's header
        Block,        // the block's name (the block lacks the event named: `message`)
        MissingBlock, // no block of that name and nothing in the map: nothing moves
        MapEntity,    // an entity of the map: `entity`, told in `message`
    };
    Outcome outcome = Outcome::None;
    ScriptPlace place;      // for Event and Block
    std::string message;    // for Block, MissingBlock and MapEntity
    std::size_t entity = 0; // for MapEntity: its index in the map's entities
};

Definition FindDefinition(PairModels pair, const EntityIndex* map, Dialect dialect, ScriptKind file,
                          std::size_t offset);

// What names something: a block (its header, and every argument of any
// action that names it), an event `trigger EVENT` of a block (its header,
// and the arguments of the actions that fire it), or a name of the map that
// no block has (every argument that names it).
struct Reference {
    enum class Kind : std::uint8_t {
        BlockName,   // a block's name: its header
        EventHeader, // an event's header, at its first word
        Argument,    // an argument of an action
    };
    Kind kind = Kind::Argument;
    ScriptPlace place;
};

struct References {
    enum class What : std::uint8_t { Nothing, Block, Event, MapName };
    What what = What::Nothing;
    // The name looked for, as the file writes it (a quoted name without its
    // quotes): the block's, the event's (`block` is then its block's) or the
    // map's; empty when the caret stands on no name.
    std::string name;
    std::string block;
    std::vector<Reference> references; // AI script first, then by place
};

// The references to what the caret stands on: a block's name or an argument
// that names one, an event `trigger EVENT` (on its header's name or on an
// argument that fires it), or an argument naming something of the map.
// Headers alone are none: when no argument names it, the list is empty.
// An empty word (`""`) names nothing: it has no references, and the two
// lookups below find none for an empty name.
References FindReferences(PairModels pair, Dialect dialect, ScriptKind file, std::size_t offset);
// The references to block `name`.
std::vector<Reference> ReferencesTo(PairModels pair, Dialect dialect, std::string_view name);
// The arguments that give `name` as a name of the map in one of the name
// spaces `nameSpaces` (NameSpace bits of language/Vocabulary.h), AI script
// first, then by place.
std::vector<Reference> ReferencesToMapName(PairModels pair, Dialect dialect, std::string_view name,
                                           std::uint8_t nameSpaces);

// An argument of an action whose slot names something: a name of the map,
// a block, a `trigger` event.
struct NamingArgument {
    std::uint32_t action = 0;
    std::uint32_t word = kNoWord; // the word that holds the slot's first argument
    const ArgSlot* slot = nullptr;
};
// Calls `visit` for each naming argument of the file, in file order; with
// `event`, only for those of that event.
void VisitNamingArguments(const ScriptModel& model, Dialect dialect,
                          const std::function<void(const NamingArgument&)>& visit,
                          const ScriptEvent* event = nullptr);

} // namespace velmo
