#pragma once

#include <string>
#include <string_view>

namespace velmo {

// The naming rule of a script pair: a pair is named by the path of its ".ai"
// file, and the ".script" path is that path with the extension of the file
// name replaced. Paths are byte strings, as the file system takes them.

// The extension of the path's file name: the part from its last "." on,
// where the file name starts after the last "/", "\" or ":"; "" when the file
// name has no ".".
std::string_view ExtensionOf(std::string_view path);

// The path with the extension of its file name replaced by `extension`; a
// file name without an extension gets `extension` appended.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// The ".script" path of the pair named by `aiPath`.
std::string ScriptPathOf(std::string_view aiPath);

// The ".ai" path of the pair for a name typed into a save dialog: the name
// with ".ai" appended, unless it already ends in ".ai" (kept as it is),
// ".script" (the same pair, so that extension is replaced) or in a bare "."
// (which the ".ai" replaces). So "x", "x.ai" and "x.script" all save x.ai and
// x.script, "level." saves level.ai, and a name with any other extension
// keeps it inside the pair's name: "a.b:c" saves a.b:c.ai, "level.v2" saves
// level.v2.ai.
std::string AiPathForSaving(std::string_view typed);

} // namespace velmo
