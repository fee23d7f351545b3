#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The lines of a map file's bytes, each as it is: CR LF, a lone CR and a lone
// LF each end a line and are not part of it; a final line end adds no empty
// line, and empty bytes give no lines. NUL bytes and long lines are kept.
std::vector<std::string> SplitMapLines(std::string_view bytes);

// The lines of the map file at `path`. Throws Failure with
// `Cannot open file "<path>". <reason>` when the file cannot be read.
std::vector<std::string> ReadMapLines(const std::string& path);

} // namespace velmo
