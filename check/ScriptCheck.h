#pragma once

#include "check/Dialect.h"
#include "check/MapNames.h"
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
// The pair is read in one dialect (check/Dialect.h). Errors are the
// mistakes that stop the game when it loads the level (as every character
// reads the file, under every choice of the settings its directives test:
// see ReadScript) or runs a line: the structure's, an action or event name
// the dialect does not know, the limits of actions per event and events per
// block where every choice of the settings reaches them, and each condition
// of the language (language/Vocabulary.h) that holds for an action's
// arguments, where the game stops for certain; warnings are what the game
// passes over in silence (a block or event that never runs, an action that
// does nothing or never completes, the game's reading ending early, an
// action's arguments cut, the limits where only some choices reach them) and
// the conditions the game's data marks as less certain. Conditions that need
// data of the game the checker lacks, or the game's state when the line
// runs, are not reported.
//
// With a map, names of the map an action looks up are checked, and only
// the blocks some entity of the map reads (an AI's ainame, a scripted
// entity's scriptname, the player's) are checked for their events and
// actions: the game reads no other. Without one, every block counts, a
// name of the map is never reported unknown, and a block of the pair
// stands for an entity of its name.
//
// Names, events and actions compare as the game compares them. Pure and
// thread-safe: it reads only its arguments. A large pair is read and checked
// on several threads (core/ParallelTasks.h), with the same result. Each
// calling thread keeps the room of the two models it reads into for its
// next call, which spares the allocations of checking again after every
// edit.
std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map,
                                     DialectChoice choice = DialectChoice::Auto);
// The same in a dialect.
inline std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                            const EntityIndex* map, Dialect dialect) {
    return CheckPair(aiBytes, levelBytes, map,
                     dialect == Dialect::Original ? DialectChoice::Original
                                                  : DialectChoice::Extended);
}

// The same on models already read (ReadScript with ScriptKind::Ai and
// ScriptKind::Level, in one dialect, in which they are checked), for a
// caller that keeps them for navigation.
std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map);

// The same with the map's names already gathered (a caller that keeps
// them, as the workspace does with those of its companion entity files) and
// the dialect decided.
std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const MapNames* map, Dialect dialect);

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
                  std::uint32_t segment, const MapNames* map, Dialect dialect,
                  const PairNames& names, SegmentChecks which, std::vector<ScriptProblem>& out,
                  std::vector<std::uint64_t>* lookups = nullptr);

// Whether a problem comes from a check that looks names up in the pair.
bool LooksUpPairNames(const ScriptProblem& problem);

// The problems of segment `segment` of `model` in place order: those its
// reading found and `checks` (found by CheckSegment), each group in the order
// found where places are equal.
std::vector<ScriptProblem> SegmentProblems(const ScriptModel& model, std::uint32_t segment,
                                           std::vector<ScriptProblem> checks);

} // namespace velmo
