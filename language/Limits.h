#pragma once

// The game's limits per dialect and file kind, the entities it does not
// find although the map has them, and where the extended game reads its
// extra entities and per-skill AI scripts.

#include "language/Kinds.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct Limits {
    int actionsPerEvent = 63; // the 64th action of an event stops the game (all four parsers)
    int eventsPerBlock = 64;  // original 64, extended 128 (both kinds)
    // The argument text of an action is cut to this many bytes (the original
    // AI script's buffer is 64 bytes); event header words are joined and cut
    // the same way.
    int argumentBytes = 1023;
    int headerBytes = 1023;
    // Names a block header may list before its "{" (extended AI script: 32;
    // in the original game a second name stops the level).
    int namesPerHeader = 1;
    int soundTable = 256;      // sounds the level may register (with the game's own)
    bool ifDirectives = false; // #if <cvar> <op> <number>, #else, #endif (extended)
    int triggerWordBytes = 63; // the level script's trigger cuts both words to this
    int repeatedWords = 16;    // giveweaponfull and the extended mu_queue read this many words
};

Limits LimitsOf(ScriptKind kind, Dialect dialect);

// Whether `word` is one of the extended game's directive words (`#if`,
// `#else`, `#endif`, any case), which it honours where an action, event or
// block name is read.
bool IsDirectiveWord(std::string_view word);

// Entities that delete themselves at spawn, so the game never finds them by
// name (original: info_null; extended also path_corner_2 and
// info_train_spline_main, whose splines are found through the spline list
// alone). Entities whose `notsingle` key is set are not in single player
// either.
std::span<const std::string_view> RemovedAtSpawn(Dialect dialect);
bool IsRemovedAtSpawn(Dialect dialect, std::string_view classname);
inline constexpr std::string_view kNotSingleKey = "notsingle";

// The extended game's skill folders, in its order.
std::span<const std::string_view> SkillFolders();

// The files the game reads for map `map` (its base name, "escape1"), in the
// order it tries them; the first that exists is read. The original game
// reads no entity file and no skill folder. `skill` is one of SkillFolders.
std::vector<std::string> EntityFiles(Dialect dialect, std::string_view map, std::string_view skill);
std::vector<std::string> AiScriptFiles(Dialect dialect, std::string_view map,
                                       std::string_view skill);
std::string LevelScriptFile(std::string_view map);

} // namespace velmo
