/*
 * Holds what differs between the dialects outside the actions themselves: size limits, classnames
 * removed at spawn, and the paths of a map's files. The functions keep no state and work from
 * constant tables and their parameters.
 */
#include "language/Limits.h"

#include "language/Names.h"

#include <array>

namespace velmo {

namespace {

// The order matters: RemovedAtSpawn hands out a leading part of this list, so Original gets
// `info_null` alone and Extended gets all three.
constexpr std::array<std::string_view, 3> kRemoved = {"info_null", "path_corner_2",
                                                      "info_train_spline_main"};
constexpr std::array<std::string_view, 5> kSkills = {"easy", "medium", "hard", "max", "realism"};

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string path;
    for (const std::string_view part : parts)
        path += part;
    return path;
}

} // namespace

Limits LimitsOf(ScriptKind kind, Dialect dialect) {
    Limits limits;
    const bool extended = dialect == Dialect::Extended;
    limits.eventsPerBlock = extended ? 128 : 64;
    // Only the Original AI script has the short limit of 63 bytes; its level script, and both
    // scripts in Extended, get 1023.
    const bool cut = kind == ScriptKind::Ai && !extended;
    limits.argumentBytes = cut ? 63 : 1023;
    limits.headerBytes = cut ? 63 : 1023;
    limits.namesPerHeader = kind == ScriptKind::Ai && extended ? 32 : 1;
    limits.soundTable = extended ? 1024 : 256;
    limits.ifDirectives = extended;
    return limits;
}

bool IsDirectiveWord(std::string_view word) {
    return NamesEqual(word, "#if") || NamesEqual(word, "#else") || NamesEqual(word, "#endif");
}

std::span<const std::string_view> RemovedAtSpawn(Dialect dialect) {
    return std::span(kRemoved).first(dialect == Dialect::Original ? 1 : kRemoved.size());
}

bool IsRemovedAtSpawn(Dialect dialect, std::string_view classname) {
    for (const std::string_view removed : RemovedAtSpawn(dialect))
        if (NamesEqual(removed, classname))
            return true;
    return false;
}

std::span<const std::string_view> SkillFolders() {
    return kSkills;
}

std::vector<std::string> EntityFiles(Dialect dialect, std::string_view map,
                                     std::string_view skill) {
    if (dialect == Dialect::Original)
        return {};
    // The skill's own file comes first: for map `m` and skill `easy`, `maps/easy/m.ents` and then
    // `maps/m.ents`. Original yields an empty list instead.
    return {Joined({"maps/", skill, "/", map, ".ents"}), Joined({"maps/", map, ".ents"})};
}

std::vector<std::string> AiScriptFiles(Dialect dialect, std::string_view map,
                                       std::string_view skill) {
    if (dialect == Dialect::Original)
        return {Joined({"maps/", map, ".ai"})};
    return {Joined({"maps/", skill, "/", map, ".ai"}), Joined({"maps/", map, ".ai"})};
}

std::string LevelScriptFile(std::string_view map) {
    return Joined({"maps/", map, ".script"});
}

} // namespace velmo
