/*
 * Prepares script text for messages and measures where a word stands on its line. Quoting cuts by
 * raw length first and escapes control bytes after, and joined words take the same path. The
 * position helpers share one bounded backward search, then scan forward to the offset.
 */
#include "check/Words.h"

namespace velmo {

namespace {

constexpr std::size_t kQuotedBytes = 60;
// How far back a line's start is looked for: a word further right than this
// counts as deep, and no look costs more.
constexpr std::size_t kLookBack = 512;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The start of `offset`'s line, or kNotFound when it lies more than
// kLookBack bytes before.
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// `offset` must not exceed the text's size. A line starting exactly 512 bytes back is still found,
// since the byte before the limit is checked last.
std::size_t LineStart(std::string_view bytes, std::size_t offset) {
    const std::size_t limit = offset > kLookBack ? offset - kLookBack : 0;
    while (offset > limit && !IsLineEnd(bytes[offset - 1]))
        --offset;
    return offset == 0 || IsLineEnd(bytes[offset - 1]) ? offset : kNotFound;
}

void AppendShown(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        // Unsigned, as a negative char would count as below 32; a newline (10) becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string Quote(std::string_view text) {
    std::string out = "'";
    if (text.size() > kQuotedBytes) {
        AppendShown(out, text.substr(0, kQuotedBytes));
        out += "...";
    } else {
        AppendShown(out, text);
    }
    out += '\'';
    return out;
}

std::string QuoteWords(const ScriptModel& model, std::uint32_t first, std::uint32_t count) {
    std::string text;
    // At exactly 60 bytes another word is still added, so Quote sees the excess and marks the cut.
    for (std::uint32_t w = first; w < first + count && text.size() <= kQuotedBytes; ++w) {
        if (w > first)
            text += ' ';
        text += model.Source(model.words[w]);
    }
    return Quote(text);
}

bool FirstOnLine(std::string_view bytes, std::size_t offset) {
    const std::size_t start = LineStart(bytes, offset);
    if (start == kNotFound)
        return false;
    for (std::size_t at = start; at < offset; ++at)
        if (bytes[at] != ' ' && bytes[at] != '\t')
            return false;
    return true;
}

std::size_t IndentOf(std::string_view bytes, std::size_t offset) {
    const std::size_t start = LineStart(bytes, offset);
    // Even 512 tabs reach only column 2048, so no measured column exceeds this.
    if (start == kNotFound)
        return 4 * kLookBack;
    std::size_t column = 0;
    // A tab at column 5 moves to (5 / 4 + 1) * 4 = 8.
    for (std::size_t at = start; at < offset; ++at)
        column = bytes[at] == '\t' ? (column / 4 + 1) * 4 : column + 1;
    return column;
}

} // namespace velmo
