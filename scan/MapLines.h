#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Splits a map file's bytes into lines, each as it is: CR LF, a lone CR and a
// lone LF each end a line and are not part of it; a final line end adds no
// empty line, and empty bytes give no lines. NUL bytes and long lines are
// kept. The bytes may arrive in pieces cut anywhere, even between CR and LF.
class MapLineSplitter {
public:
    explicit MapLineSplitter(std::vector<std::string>& lines) : lines_(lines) {}

    // Appends the lines that end in `bytes`; keeps the unfinished last one.
    void Add(std::string_view bytes);
    // Appends the unfinished last line, if any.
    void Finish();

private:
    std::vector<std::string>& lines_;
    std::string unfinished_;
    bool lfAfterCrPending_ = false; // the last piece ended with CR
};

// The lines of `bytes`, split as above.
std::vector<std::string> SplitMapLines(std::string_view bytes);

// The lines of the map file at `path`. Throws Failure with
// `Cannot open file "<path>". <reason>` when the file cannot be read (a
// missing file, a folder, no permission, a read error).
std::vector<std::string> ReadMapLines(const std::string& path);

} // namespace velmo
