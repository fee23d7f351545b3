#pragma once

// Lookups over the two models of a script pair, for the navigation commands:
// the word at the caret and what it is, where a `trigger` leads, and what
// names a block.

#include "check/ScriptModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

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
    std::uint32_t index = 0; // the word's place in its header or action line, from 0
};
WordRole RoleOf(const ScriptModel& model, std::uint32_t word);

// The first block named `name` (ignoring case), the one the game runs, or
// kNoWord.
std::uint32_t FirstBlockNamed(const ScriptModel& model, std::string_view name);
// The first event `trigger EVENT` of block `block`, or kNoWord.
std::uint32_t TriggerEventOf(const ScriptModel& model, std::uint32_t block, std::string_view event);

// Where `trigger NAME EVENT` leads: the event `trigger EVENT` of the first
// block NAME of the AI script, or else of the level script; the name of that
// block when neither has the event (the AI script's first); nowhere when
// neither file has a block NAME.
struct Definition {
    enum class Outcome : std::uint8_t {
        None,         // the caret stands on no word of a `trigger` line: nothing moves
        Event,        // the event's header
        Block,        // the block's name: the block lacks the event
        MissingBlock, // no block of that name: nothing moves
    };
    Outcome outcome = Outcome::None;
    ScriptPlace place;   // for Event and Block
    std::string message; // for Block and MissingBlock: what is missing
};

// The definition for the caret at `offset` of `file`: on any word of a
// `trigger` action (the action's word, NAME or EVENT); `trigger NAME`
// without its event leads to the block.
Definition FindDefinition(PairModels pair, ScriptKind file, std::size_t offset);

// What names a block: every `trigger NAME ...` and `alertentity NAME` of
// both files (at the NAME word) and every event `trigger EVENT` of the
// blocks named NAME (at the header's first word).
struct Reference {
    enum class Kind : std::uint8_t { Trigger, AlertEntity, TriggerEvent };
    Kind kind = Kind::Trigger;
    ScriptPlace place;
};

struct References {
    // The name looked for, as the file writes it (a quoted name without its
    // quotes); empty when the caret stands on no name.
    std::string name;
    std::vector<Reference> references; // AI script first, then by place
};

// The references to the name at the caret: a block's name, or the NAME of a
// `trigger` or an `alertentity`.
References FindReferences(PairModels pair, ScriptKind file, std::size_t offset);
std::vector<Reference> ReferencesTo(PairModels pair, std::string_view name);

} // namespace velmo
