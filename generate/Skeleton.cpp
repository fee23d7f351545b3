/*
 * Builds the script text as a list of lines by appending fixed blocks with names filled in. The
 * head leaves the player block open, the trigger blocks go inside it, and the close ends it before
 * the character blocks follow. The functions share only the caller's vector, so their call order
 * alone keeps the braces balanced.
 */
#include "generate/Skeleton.h"

#include <initializer_list>

namespace velmo {

namespace {

void AppendAll(std::vector<std::string>& lines, std::initializer_list<std::string_view> texts) {
    // emplace_back is needed because a string_view does not convert to std::string implicitly.
    for (std::string_view text : texts)
        lines.emplace_back(text);
}

std::string Joined(std::string_view head, std::string_view tail) {
    std::string line;
    line.reserve(head.size() + tail.size());
    line.append(head);
    line.append(tail);
    return line;
}

} // namespace

std::string_view MapFileTitle(std::string_view mapPath) {
    const std::size_t separator = mapPath.find_last_of("\\/:");
    // The result points into mapPath's bytes and must not outlive them; a path ending in a
    // separator gives an empty title.
    return separator == std::string_view::npos ? mapPath : mapPath.substr(separator + 1);
}

void AppendSkeletonHead(std::vector<std::string>& lines, std::string_view mapPath,
                        std::string_view authorName) {
    lines.emplace_back("//");
    lines.emplace_back("// Ai Script Level");
    lines.push_back(Joined("// ", MapFileTitle(mapPath)));
    lines.push_back(Joined("// Last Edited By: ", authorName));
    // These 14 lines follow the four above, which makes the 18 of the head.
    AppendAll(lines, {"//", "", "player", "{", "\tspawn", "\t{", "\t", "\t}", "\t", "\tplayerstart",
                      "\t{", "\t", "\t}", "\t"});
}

void AppendTriggerBlock(std::vector<std::string>& lines, std::string_view triggerName) {
    lines.push_back(Joined("\ttrigger ", triggerName));
    AppendAll(lines, {"\t{", "\t", "\t}", "\t"});
}

void AppendSkeletonClose(std::vector<std::string>& lines) {
    AppendAll(lines, {"}", ""});
}

void AppendAiBlock(std::vector<std::string>& lines, std::string_view aiName) {
    lines.emplace_back(aiName);
    AppendAll(lines, {"{", "\tattributes", "\t{", "\t", "\t}", "\t", "\tspawn", "\t{", "\t", "\t}",
                      "\t", "}", ""});
}

std::vector<std::string> SkeletonLines(const std::vector<std::string>& triggerNames,
                                       const std::vector<std::string>& aiNames,
                                       std::string_view mapPath, std::string_view authorName) {
    std::vector<std::string> lines;
    // Two triggers and three AIs reserve 20 + 10 + 42 = 72 lines; the constants must follow any
    // change to the blocks' line lists.
    lines.reserve(kSkeletonFixedLineCount + kTriggerBlockLineCount * triggerNames.size() +
                  kAiBlockLineCount * aiNames.size());
    AppendSkeletonHead(lines, mapPath, authorName);
    for (const std::string& name : triggerNames)
        AppendTriggerBlock(lines, name);
    AppendSkeletonClose(lines);
    for (const std::string& name : aiNames)
        AppendAiBlock(lines, name);
    return lines;
}

} // namespace velmo
