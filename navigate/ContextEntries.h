#pragma once

// What context completion offers, by the words that stand before the word
// being typed on its line.

#include "navigate/PairLookup.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;

// `lineBeforeWord` is the caret's line from its start up to the word being
// typed (the completion start). When it holds, as the line's first words:
//  - `trigger`: the block names of both files, then (with a map) the map's
//    AI names and script names;
//  - `trigger NAME`: the events `trigger X` of the blocks NAME (the X);
//  - `alertentity`: (with a map) the map's target names and AI names.
// Otherwise, and inside a comment, nothing. Each name comes once (names
// equal but for the case of their letters count as one), in the order of
// the files and the map.
std::vector<std::string> ContextEntries(PairModels pair, const EntityIndex* map,
                                        std::string_view lineBeforeWord);

} // namespace velmo
