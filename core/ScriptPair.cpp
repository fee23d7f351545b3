/*
 * Derives a pair's paths by cutting and appending text at the last dot of the file name, without
 * asking the file system.
 */
#include "core/ScriptPair.h"

namespace velmo {

namespace {

std::size_t FileNameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

} // namespace

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t start = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a folder: in "v1.2/level" the dot is at 2 and the name
    // starts at 5, so there is no extension.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return path.substr(dot);
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    const std::string_view current = ExtensionOf(path);
    std::string result(path.substr(0, path.size() - current.size()));
    result += extension;
    return result;
}

std::string ScriptPathOf(std::string_view aiPath) {
    return ReplaceExtension(aiPath, ".script");
}

std::string AiPathForSaving(std::string_view typed) {
    const std::string_view extension = ExtensionOf(typed);
    // Extensions compare byte for byte, so "x.AI" matches none of these and becomes "x.AI.ai".
    if (extension == ".ai")
        return std::string(typed);
    if (extension == ".script" || extension == ".")
        return ReplaceExtension(typed, ".ai");
    return std::string(typed) + ".ai";
}

} // namespace velmo
