#pragma once

// The game's reading of a script file for every character, over a model's
// words, and the problems that follow from it: the reader's part after it
// has read the words (check/ScriptReader.cpp).
//
// The game reads the file once per character. Every character reads other
// blocks by counting braces from the first word after their name (wanting
// a name at the top level); a character whose name the reading wants reads
// that block as events and actions, and its "}" ends its reading. The
// extended game honours directives wherever it reads a word; each choice of
// the settings they test reads its own way. Here all choices are read at
// once: the reading keeps one path per way it stands, with the choices that
// lead there, and paths that stand alike become one. The paths at each
// segment's start are kept (ScriptSegment::game), so that reading again
// after an edit starts at the edited segment and stops where the paths are
// as before.
//
// The reader's findings (ScriptModel::diagnoses) become the model's
// problems: a mistake is an error where the game stops because of it (a
// stop of a block's own character in its segment, or of the others where
// their reading went astray from that segment on), and is left out where no
// character stops. A stop that no finding explains gets a problem of its
// own, at the word where the block's own character and the others first
// read the braces otherwise.

#include "check/ScriptModel.h"

#include <cstdint>
#include <vector>

namespace velmo::game {

// What reading again needs of the model as it was: the segments whose
// problems the stops at and after the edit decided.
struct Before {
    std::vector<std::uint32_t> segments; // in the model as it was
    std::uint32_t first = 0;             // the first segment read again
    std::size_t editOffset = 0;          // the edit, in the bytes as they were
    std::size_t editEnd = 0;
};
Before Remember(const ScriptModel& model, std::uint32_t first, std::size_t editOffset,
                std::size_t editEnd);

// The readings of a model the reader has read whole, and its problems.
void ReadAsCharacters(ScriptModel& model);

// The same after the reader read segments [first, first + added) again
// (`splice`); `splice` grows to every segment whose problems changed.
void ReadAgainAsCharacters(ScriptModel& model, const Before& before, ReadSplice& splice);

} // namespace velmo::game
