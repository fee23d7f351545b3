#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace velmo {

// The naming rule of a script pair: a pair is named by the path of its ".ai"
// file, and the ".script" path is that path with the extension of the file
// name replaced. The extension is the part of the file name from its last
// "." on; a "." in a folder name does not count (the file name starts after
// the last "/", "\" or ":"). A file name without an extension gets `extension`
// appended.
std::string ReplaceExtension(std::string_view path, std::string_view extension);
QString ReplaceExtension(const QString& path, const QString& extension);

// The extension of the path's file name by the same rule ("" when none).
std::string_view ExtensionOf(std::string_view path);

// The ".ai" path of a name chosen in a save dialog. A name ending in
// ".script" would make both texts target the same file, so it is turned
// into its ".ai" path; any other name is kept as chosen.
QString AiPathForSaving(const QString& chosen);

} // namespace velmo
