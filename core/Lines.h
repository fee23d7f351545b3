#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace velmo {

// What a line end as the last bytes of a text means: the map file's reading
// counts no line after it, the script files' reading gives a final empty line.
enum class FinalLineEnd { AddsNoLine, AddsEmptyLine };

// Calls `onLine(start, end)` for every line of `bytes` in order, where
// [start, end) is the line's text without its line end, and returns how many
// lines there are. CR LF, a lone CR and a lone LF each end a line; empty bytes
// have no lines.
//
// The next LF and the next CR are each searched for again only once the line
// start has passed them, so bytes without CR are searched for CR once.
template <typename OnLine>
std::size_t ForEachLine(std::string_view bytes, FinalLineEnd finalLineEnd, OnLine onLine) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.length();
    const auto find = [&](char c, std::size_t from) {
        const void* found = std::memchr(data + from, c, size - from);
        return found == nullptr ? size
                                : static_cast<std::size_t>(static_cast<const char*>(found) - data);
    };
    std::size_t count = 0;
    std::size_t start = 0;
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool searched = false;
    while (start < size) {
        if (!searched || nextLf < start)
            nextLf = find('\n', start);
        if (!searched || nextCr < start)
            nextCr = find('\r', start);
        searched = true;
        const std::size_t end = std::min(nextLf, nextCr);
        onLine(start, end);
        ++count;
        if (end == size)
            return count;
        start = end + 1;
        if (data[end] == '\r' && start < size && data[start] == '\n')
            ++start;
    }
    // Only a line end as the last bytes leaves the loop here.
    if (size > 0 && finalLineEnd == FinalLineEnd::AddsEmptyLine) {
        onLine(size, size);
        ++count;
    }
    return count;
}

// The line without the one line end it may end with ("\n", "\r\n" or "\r").
inline std::string_view StripLineEnd(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace velmo
