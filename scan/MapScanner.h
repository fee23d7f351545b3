#pragma once

#include "core/PacedPump.h"
#include "scan/MapObjects.h"
#include "scan/ScanFrontEnd.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The name produced by the most recent key search, shared by the scans of
// every front end: field 2 of the key line found, with every double quote
// removed; empty when the search found no key line. Empty at program start.
extern std::string FoundName;

// The n-th field of `line` cut at every `separator` (fields count from 1).
// A line with n - 1 separators yields everything after the last of them, a
// line with fewer yields the empty text, and n = 0 yields the empty text.
// Two separators in a row hold an empty field between them.
std::string ExtractField(std::string_view line, char separator, std::size_t n);

// Collects the trigger names and the AI names of a map from the line list of
// one front end, calling the front end's steps at fixed points.
//
// Lines are matched whole, byte for byte, against fixed texts; the scanner
// does not parse entities. Each name is searched forward from a fixed number
// of lines above the line that gives the entity its class:
//   triggers, in this order: "classname" "ai_trigger" (2 lines above),
//     then "classname" "target_script_trigger" (5 lines above), each taking
//     the first "target" line;
//   AIs: fifteen classes in a fixed order, 3 lines above, each taking the
//     first "ainame" line.
// A search never starts before line 0; one that reaches the end of the lines
// finds nothing, and its class line adds no name.
//
// The class lines and key lines come from the one walk over the map's bytes
// made when its lines were loaded (MapLines::Objects); each scan takes those
// of the line list as it stands after its start step, and each pass sweeps
// them once. A scan thus grows linearly with the map, whatever its entities.
class MapScanner {
public:
    // `pumpInterval` is the work time after which the scanner lets pending
    // messages run between its fixed pumping points.
    explicit MapScanner(ScanFrontEnd& frontEnd,
                        std::chrono::nanoseconds pumpInterval = std::chrono::milliseconds(10));

    // Set FoundName from the first "target" (or "ainame") line at or after
    // `start` (below 0: from line 0). Return whether a key line was found.
    bool FindTargetName(std::ptrdiff_t start);
    bool FindAiName(std::ptrdiff_t start);

    // Trigger-scan start, both trigger passes appending to the trigger list,
    // removal of repeats, trigger list ready.
    void ScanTriggers();
    // AI-scan start, the fifteen AI passes appending to the AI list, removal
    // of repeats from the trigger list, removal of "player" from the AI
    // list, AI list ready. Repeats stay in the AI list.
    void ScanAis();
    // Keeps the first occurrence of every trigger name, in order.
    void RemoveDuplicateTriggers();
    // Removes every entry that is exactly "player" from the AI list.
    void RemovePlayerEntries();
    // ScanTriggers, ScanAis, then the front end's closing step.
    void ScanMap();

private:
    using KeyLines = std::vector<MapObjects::KeyLine>;

    bool FindName(std::ptrdiff_t start, bool aiName);
    void RunPass(const MapObjects& objects, const std::vector<std::size_t>& classLines,
                 std::size_t linesAbove, const KeyLines& keyLines, std::vector<std::string>& names);

    ScanFrontEnd& frontEnd_;
    PacedPump pump_;
};

} // namespace velmo
