#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Paths are bytes, as the file system takes them; the windows show and keep
// them as text. The text of a path is its bytes read as UTF-8, where each
// byte that is no part of valid UTF-8 (a name made under a Latin-1 system:
// "caf\xe9") becomes the code unit 0xDC00 + byte, a lone low surrogate no
// valid UTF-8 gives. So every path has a text and that text gives back its
// very bytes.
std::u16string PathText(std::string_view bytes);
std::string PathBytes(std::u16string_view text);

// Whether the path's bytes are valid UTF-8, so that a library that decodes
// names as UTF-8 reaches the same file.
bool IsUtf8(std::string_view bytes);

// What stands at a path (a symbolic link followed).
enum class PathKind { Nothing, File, Folder, Other };
PathKind KindOfPath(const std::string& path);

// The entries of a folder, "." and ".." left out, in no order; each name as
// its bytes, with what it is. Empty when the folder cannot be read.
struct FolderEntry {
    std::string name;
    PathKind kind = PathKind::Other;
};
std::vector<FolderEntry> ListFolder(const std::string& folder);

} // namespace velmo
