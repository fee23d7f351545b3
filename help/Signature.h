#pragma once

// Signature help: the syntax of the action whose line the caret stands on,
// with the part for the argument being typed there, and a line on what
// that argument takes.

#include "check/ScriptModel.h"
#include "language/Vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Bytes [from, to) of a text.
struct TextRange {
    std::size_t from = 0;
    std::size_t to = 0;

    bool empty() const { return from == to; }
    bool operator==(const TextRange&) const = default;
};

// The parts of a syntax line that stand for the slots of its form, in
// order: each `<x>`, `[x]`'s word or bare word, without brackets; `...`
// belongs to the part before it and `a | b` is one part. When the line has
// more parts than the form has slots, the last slot takes the rest (its
// repeats); "(none)" has none.
std::vector<TextRange> SyntaxParts(std::string_view syntax, std::size_t slotCount);

struct Signature {
    std::uint32_t action = kNoWord; // the action in its model
    std::size_t line = 0;           // the action's line, from 1
    std::size_t start = 0;          // the offset of the action's word
    std::string text;               // the action's name and its syntax
    TextRange argument;             // the part of `text` for the argument at the caret
    std::string note;               // one line on that argument, or on what is wrong
    // Every part of `text` that stands for a slot, in order, and the index
    // of the one at the caret (-1 on the action's word, or past its slots).
    std::vector<TextRange> parameters;
    int active = -1;
    std::string summary; // the action's one line
};

// The signature of the action at `offset` of `model` read in `dialect`:
// on its word or among its arguments (with `pastWord`, the offset counts as
// after the blanks past the word ending there). Nothing (an empty text)
// where no action of the dialect stands, in a comment, or in an attribute
// line.
Signature SignatureAt(const ScriptModel& model, Dialect dialect, std::size_t offset,
                      bool pastWord = false);

} // namespace velmo
