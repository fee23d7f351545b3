#pragma once

// What stands at an offset of a script file, as the game reads it: the word
// there and what it is (a block's name, a word of an event's header, an
// action's name or one of its arguments, with the argument's slot and kind
// from the language), the block, event and action around it; between words,
// what a word typed there would be. Hover, completion, signature help, the
// navigation commands and the language server all ask this.

#include "check/ScriptModel.h"
#include "language/Arguments.h"
#include "language/Vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo {

struct Position {
    enum class Role : std::uint8_t {
        None,        // nothing the game reads there: a comment, or past a stop
        BlockName,   // a block's name (index: its place among its header's names),
                     // or the place of one between blocks
        EventHeader, // a word of an event's header (index 0: the event's name),
                     // or the place of an event's name inside a block
        ActionName,  // an action's word, or the place of one inside an event
        Argument,    // an argument of an action (index from 1), or the place of one
        Attribute,   // a word of an attribute line (index 0: the attribute's name)
    };

    ScriptKind file = ScriptKind::Ai;
    std::size_t offset = 0;
    Role role = Role::None;
    // The word the offset stands in or right after; kNoWord between words
    // (the place a word typed there would take is `role` and `index`).
    std::uint32_t word = kNoWord;
    // The word's bytes as the file writes them; at the offset, empty, between
    // words.
    std::size_t wordStart = 0;
    std::size_t wordEnd = 0;
    // Inside a comment, or inside a quoted word (the word's own quotes).
    bool inComment = false;
    bool inQuote = false;
    std::uint32_t block = kNoWord;
    std::uint32_t event = kNoWord;
    std::uint32_t action = kNoWord;
    // The word's place in its header or action line, from 0 (the action's
    // or event's own word); for an argument 1 is the first.
    std::uint32_t index = 0;
    // For an action or its arguments: the action in the dialect (null when
    // the dialect has no action of that name) and its form; for an argument,
    // the slot it fills (null when the form has none for it), and the slot's
    // place in the form.
    const ActionInfo* info = nullptr;
    const ActionForm* form = nullptr;
    const ArgSlot* slot = nullptr;
    int slotIndex = -1;

    bool OnWord() const { return word != kNoWord; }
};

// What stands at `offset` of `model`'s text, read in `dialect`. With
// `pastWord`, the offset counts as after blanks that follow the word ending
// there (a caret in virtual space past the line's end).
Position PositionAt(const ScriptModel& model, Dialect dialect, std::size_t offset,
                    bool pastWord = false);

// The text of the word a position stands on, as the game reads it (a quoted
// word without its quotes), up to the offset: what has been typed of it.
std::string_view TypedPart(const ScriptModel& model, const Position& position);

} // namespace velmo
