#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The file format of the script pair's two files: 8-bit text lines, read and
// written whole without conversion.

// The line-end style an editor writes with: the style of the last file loaded
// into it, CR LF for an editor that has never loaded one.
enum class LineEndStyle { CRLF, LF, CR };

// CR when the bytes hold CR but no LF, LF when they hold LF but no CR, CR LF
// otherwise (CR LF pairs, a mixture, or no line end at all).
LineEndStyle DetectLineEndStyle(std::string_view bytes);

std::string_view LineEndBytes(LineEndStyle style);

// A line ends at CR LF, at a lone LF or at a lone CR. A final line end gives a
// final empty line; empty bytes give no lines.
std::vector<std::string> SplitScriptLines(std::string_view bytes);

// The lines joined by the style's line end, with none after the last line.
std::string JoinScriptLines(const std::vector<std::string>& lines, LineEndStyle style);

// The bytes as a file in `style`: every line end replaced by the style's.
// Bytes that already use the style throughout come back unchanged.
std::string NormaliseLineEnds(std::string_view bytes, LineEndStyle style);

} // namespace velmo
