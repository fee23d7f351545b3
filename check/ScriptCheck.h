#pragma once

#include "check/PairNames.h"
#include "check/ScriptModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;

// Checks a script pair as the game reads it, and returns its problems
// sorted by file (the AI script first), then by place.
//
// Errors are the mistakes that stop the game when it loads the level (as
// every character reads the file, under every choice of the settings its
// directives test: see ReadScript) or runs a line (`trigger` with fewer than
// two arguments); warnings are what the game passes over in silence: a
// block or event that never runs, a `trigger` that names an event its block
// lacks, the game's reading ending early, a brace word with more after the
// brace, the limits of 64 actions per event and of the dialect's events per
// block where only some choices of the settings reach them. With a map, `trigger`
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
// The same in a dialect (the one above reads the original game's).
std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map, Dialect dialect);

// The same on models already read (ReadScript with ScriptKind::Ai and
// ScriptKind::Level, in one dialect), for a caller that keeps them for
// navigation.
std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map);

// File order, the AI script first, then line and column order.
void SortProblems(std::vector<ScriptProblem>& problems);

// A related place in words, for a problem of `file`: "line 7: 'soldier', read
// as an event", "line 1 of the level script: block 'lift'".
std::string DescribePlace(const RelatedPlace& place, ScriptKind file);
// The problem's message, then each related place on a line of its own,
// indented by two blanks.
std::string DescribeProblem(const ScriptProblem& problem);

// --- The checks in parts, for a caller that checks again after each edit
// only what the edit can change (the workspace).
//
// A file's problems are those of its segments (ScriptSegment) one after the
// other, each segment's in place order. A segment's problems are those its
// reading found, those of its own checks (which need only its text, the map
// and the language) and those of the checks that look names up in the pair
// (which blocks there are, and their `trigger` events): CheckSegment gives
// the last two, SegmentProblems puts a segment's problems in order.

// What the names of a segment's blocks are to the checks that look names up:
// equal for two segments whose blocks have the same names and `trigger`
// events, in the same order.
std::uint64_t SegmentNamesPrint(const ScriptModel& model, std::uint32_t segment);

// Which of a segment's checks to run.
enum class SegmentChecks : std::uint8_t {
    Own = 1,   // those that need only the segment, the map and the language
    Names = 2, // those that look names up in the pair
    All = 3,
};

// Appends the problems of the checks of segment `segment` of `file` (`ai`
// and `level` are the pair's two models, `names` their names) to `out`, in
// the order the checks find them. With `lookups`, the checks that look names
// up add the NameHash of each name they look up there.
void CheckSegment(const ScriptModel& ai, const ScriptModel& level, ScriptKind file,
                  std::uint32_t segment, const EntityIndex* map, const PairNames& names,
                  SegmentChecks which, std::vector<ScriptProblem>& out,
                  std::vector<std::uint64_t>* lookups = nullptr);

// Whether a problem comes from a check that looks names up in the pair.
bool LooksUpPairNames(ProblemKind kind);

// The problems of segment `segment` of `model` in place order: those its
// reading found and `checks` (found by CheckSegment), each group in the order
// found where places are equal.
std::vector<ScriptProblem> SegmentProblems(const ScriptModel& model, std::uint32_t segment,
                                           std::vector<ScriptProblem> checks);

} // namespace velmo
