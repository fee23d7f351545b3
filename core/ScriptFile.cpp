/*
 * Splits script bytes into lines and joins them again, in a line-end style decided by which of CR
 * and LF occur at all. Splitting and normalising walk the bytes through the same ForEachLine mode,
 * so both see the same lines. Line ends are written only between lines, so the final empty line is
 * what carries a file's last line end through.
 */
#include "core/ScriptFile.h"

#include "core/Lines.h"

namespace velmo {

LineEndStyle DetectLineEndStyle(std::string_view bytes) {
    const bool hasCR = bytes.find('\r') != std::string_view::npos;
    const bool hasLF = bytes.find('\n') != std::string_view::npos;
    if (hasCR && !hasLF)
        return LineEndStyle::CR;
    if (hasLF && !hasCR)
        return LineEndStyle::LF;
    return LineEndStyle::CRLF;
}

std::string_view LineEndBytes(LineEndStyle style) {
    switch (style) {
    case LineEndStyle::LF:
        return "\n";
    case LineEndStyle::CR:
        return "\r";
    case LineEndStyle::CRLF:
        break;
    }
    return "\r\n";
}

std::vector<std::string> SplitScriptLines(std::string_view bytes) {
    std::vector<std::string> lines;
    ForEachLine(bytes, FinalLineEnd::AddsEmptyLine, [&](std::size_t start, std::size_t end) {
        lines.emplace_back(bytes.substr(start, end - start));
    });
    return lines;
}

std::string JoinScriptLines(const std::vector<std::string>& lines, LineEndStyle style) {
    const std::string_view lineEnd = LineEndBytes(style);
    std::size_t size = 0;
    // Counts one line end more than is written, so the appends below never outgrow the reserve.
    for (const std::string& line : lines)
        size += line.size() + lineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += lineEnd;
        bytes += lines[i];
    }
    return bytes;
}

std::string NormaliseLineEnds(std::string_view bytes, LineEndStyle style) {
    const std::string_view lineEnd = LineEndBytes(style);
    std::string result;
    // The extra sixteenth covers one-byte ends growing to CR LF when lines average 15 characters
    // or more; shorter lines only cost a reallocation.
    result.reserve(bytes.size() + bytes.size() / 16);
    bool first = true;
    ForEachLine(bytes, FinalLineEnd::AddsEmptyLine, [&](std::size_t start, std::size_t end) {
        if (!first)
            result += lineEnd;
        first = false;
        result.append(bytes.substr(start, end - start));
    });
    return result;
}

} // namespace velmo
