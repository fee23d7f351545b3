#pragma once

#include "check/ScriptModel.h"

#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;

// Checks a script pair as the game reads it, and returns its problems
// sorted by file (the AI script first), then by place.
//
// Errors are the mistakes that stop the game when it loads the level or
// runs a line (`trigger` with fewer than two arguments); warnings are what
// the game passes over in silence: a block or event that never runs, a
// `trigger` that names an event its block lacks, the game's reading ending
// early, a brace word with more after the brace, the original game's limit
// of 64 events per block and 64 actions per event. With a map, `trigger`
// and `alertentity` names that neither the pair nor the map knows are
// warned about too; without one an unknown name may be an entity without a
// script, so nothing is said. Unknown events and actions are never
// reported: the game's versions differ in them.
//
// Names, events and actions compare ignoring case (NamesEqual). Pure and
// thread-safe: it reads only its arguments. Each calling thread keeps the
// room of the two models it reads into for its next call, which spares the
// allocations of checking again after every edit.
std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map);

// The same on models already read (ReadScript with ScriptKind::Ai and
// ScriptKind::Level), for a caller that keeps them for navigation.
std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map);

// File order, the AI script first, then line and column order.
void SortProblems(std::vector<ScriptProblem>& problems);

} // namespace velmo
