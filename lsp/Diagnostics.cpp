/*
 * Builds the JSON text of one file's problems by appending to a single string, with no JSON values
 * in between. PublishDiagnosticsBody walks the workspace's problems and writes the fixed keys as
 * literals, while the helpers above it write numbers, positions, ranges and strings. Offsets
 * become lines and characters through a LineIndex, which must be that of the file the offsets
 * belong to. Text takes one of two routes, as file bytes read as Latin-1 or as UTF-8 already, and
 * the wrong one garbles characters above 127.
 */
#include "lsp/Diagnostics.h"

#include "lsp/ServedPair.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"

#include <charconv>

namespace velmo::lsp {

namespace {

// A signed 64-bit number takes at most 20 characters with its sign, so 24 suffice and the error
// code of to_chars needs no look. No terminator is written, hence the append up to the end
// pointer.
void AppendNumber(std::string& out, std::int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void AppendPosition(std::string& out, std::int64_t line, std::int64_t character) {
    out += "{\"line\":";
    AppendNumber(out, line);
    out += ",\"character\":";
    AppendNumber(out, character);
    out += '}';
}

void AppendRange(std::string& out, const LineIndex& lines, std::size_t from, std::size_t to) {
    const ClientPosition start = lines.PositionOf(from);
    const ClientPosition end = lines.PositionOf(to);
    out += "{\"start\":";
    AppendPosition(out, start.line, start.character);
    out += ",\"end\":";
    AppendPosition(out, end.line, end.character);
    out += '}';
}

// Appends `text` as a JSON string, each byte above 127 taken as its Latin-1
// character when `latin1` (as BytesToClient takes the files' bytes), else
// passed on as UTF-8. Runs of bytes that need nothing go in whole.
void AppendString(std::string& out, std::string_view text, bool latin1) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Start of the bytes not yet copied. For `a"b` the quote at 1 sends out `a`, moves the run to
    // 2 and adds the escape; the append after the loop sends out `b`.
    std::size_t run = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte != '"' && byte != '\\' && (byte < 0x80 || !latin1))
            continue;
        out.append(text, run, at - run);
        run = at + 1;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                // U+0080 to U+00FF take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (byte >> 6));
                out += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

} // namespace

void AppendBytesAsJsonString(std::string& out, std::string_view bytes) {
    AppendString(out, bytes, true);
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    AppendString(out, utf8, false);
}

std::string PublishDiagnosticsBody(ServedPair& pair, ScriptKind file) {
    Workspace& workspace = pair.Work();
    const PairMap* map = workspace.Map();
    // Made once, as many related places may point into the map. Without a map it stays empty and
    // is not written, because the loop below skips map places then.
    const std::string mapUri = map != nullptr ? UriOfPath(map->path) : std::string();
    const LineIndex& lines = pair.Lines(file);
    std::string out = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\","
                      "\"params\":{\"uri\":";
    AppendJsonString(out, pair.Uri(file));
    if (const std::optional<std::int64_t> version = pair.Version(file)) {
        out += ",\"version\":";
        AppendNumber(out, *version);
    }
    out += ",\"diagnostics\":[";
    bool first = true;
    for (const ScriptProblem& problem : workspace.Problems(file)) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"range\":";
        AppendRange(out, lines, problem.offset, std::size_t(problem.offset) + problem.length);
        out += ",\"severity\":";
        // The protocol's 1 is an error and 2 a warning; whatever is not Error goes out as 2.
        out += problem.severity == Severity::Error ? '1' : '2';
        out += ",\"source\":\"velmo\",\"code\":";
        AppendJsonString(out, problem.Code());
        out += ",\"message\":";
        AppendBytesAsJsonString(out, problem.message);
        // The places it relates to, in the pair or in its map.
        bool firstPlace = true;
        for (const RelatedPlace& place : problem.related) {
            if (place.file == PlaceFile::Map && map == nullptr)
                continue;
            // The key is opened by the first place written, not the first in the list, so a
            // problem whose places are all skipped gets no `relatedInformation`, and the closing
            // bracket below depends on the same flag.
            out += firstPlace ? ",\"relatedInformation\":[" : ",";
            firstPlace = false;
            out += "{\"location\":{\"uri\":";
            if (place.file == PlaceFile::Map) {
                AppendJsonString(out, mapUri);
                out += ",\"range\":{\"start\":";
                AppendPosition(out, std::int64_t(place.line) - 1, std::int64_t(place.column) - 1);
                out += ",\"end\":";
                AppendPosition(out, std::int64_t(place.line) - 1, std::int64_t(place.column) - 1);
                out += '}';
            } else {
                const ScriptKind kind =
                    place.file == PlaceFile::Ai ? ScriptKind::Ai : ScriptKind::Level;
                AppendJsonString(out, pair.Uri(kind));
                out += ",\"range\":";
                AppendRange(out, pair.Lines(kind), place.offset,
                            std::size_t(place.offset) + place.length);
            }
            out += "},\"message\":";
            AppendBytesAsJsonString(out, place.what);
            out += '}';
        }
        if (!firstPlace)
            out += ']';
        out += '}';
    }
    out += "]}}";
    return out;
}

} // namespace velmo::lsp
