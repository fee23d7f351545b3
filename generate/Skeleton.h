#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The skeleton of a new AI script for a map: a comment header naming the map
// file and the author, a player block with empty spawn and playerstart event
// blocks and one empty trigger block per trigger name, then one character
// block with empty attributes and spawn blocks per AI name. Lines carry no
// line break; an empty event body is a line of one tab. The text always ends
// with an empty line, so a saved skeleton ends with the line break after its
// last "}".
//
// Names are written verbatim, in the order given (the caller sorts them with
// SortNames): no quoting, no case change, a repeated name gives a second
// block. All text is bytes, passed through unchanged.
//
// The Append functions add one part each to the end of `lines`, so a window
// can add the text block by block and show progress in between;
// SkeletonLines is those parts in order.

inline constexpr std::size_t kSkeletonFixedLineCount = 20; // head and closing lines
inline constexpr std::size_t kTriggerBlockLineCount = 5;
inline constexpr std::size_t kAiBlockLineCount = 14;

// The map file's name within its path: everything after the last backslash,
// slash or colon, extension included ("D:\work\level1.map" gives "level1.map").
std::string_view MapFileTitle(std::string_view mapPath);

// The comment header (naming the file of `mapPath` and `authorName`, which may
// be empty) and the opening of the player block with its spawn and
// playerstart event blocks: 18 lines.
void AppendSkeletonHead(std::vector<std::string>& lines, std::string_view mapPath,
                        std::string_view authorName);

// One trigger block inside the player block: 5 lines.
void AppendTriggerBlock(std::vector<std::string>& lines, std::string_view triggerName);

// The end of the player block and an empty line: 2 lines.
void AppendSkeletonClose(std::vector<std::string>& lines);

// One character block: 14 lines.
void AppendAiBlock(std::vector<std::string>& lines, std::string_view aiName);

// The whole skeleton: 20 + 5 x triggers + 14 x AIs lines.
std::vector<std::string> SkeletonLines(const std::vector<std::string>& triggerNames,
                                       const std::vector<std::string>& aiNames,
                                       std::string_view mapPath, std::string_view authorName);

} // namespace velmo
