#include "scan/MapLines.h"

#include "core/FileBytes.h"

#include <algorithm>
#include <cstddef>

namespace velmo {

std::vector<std::string> SplitMapLines(std::string_view bytes) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    // The next LF and the next CR are each searched for only once the line
    // start has passed them, so a file without CR is searched for CR once.
    const std::size_t size = bytes.size();
    std::size_t start = 0;
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool lfKnown = false;
    bool crKnown = false;
    while (start < size) {
        if (!lfKnown || nextLf < start) {
            nextLf = std::min(bytes.find('\n', start), size);
            lfKnown = true;
        }
        if (!crKnown || nextCr < start) {
            nextCr = std::min(bytes.find('\r', start), size);
            crKnown = true;
        }
        const std::size_t end = std::min(nextLf, nextCr);
        lines.emplace_back(bytes.substr(start, end - start));
        if (end == size)
            break;
        start = end + 1;
        if (bytes[end] == '\r' && start < size && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

std::vector<std::string> ReadMapLines(const std::string& path) {
    return SplitMapLines(ReadFileBytes(path));
}

} // namespace velmo
