/*
 * Turns text, positions and content changes from the protocol into bytes, offsets and edits of an
 * 8-bit text, and back again. A change passes through EditOfChange, which converts its text and
 * looks up its range in a LineIndex. That index must describe the same bytes the range refers to,
 * so once an edit has been made to the text, Apply has to run before the next position is
 * resolved.
 */
#include "lsp/Text.h"

#include <algorithm>

namespace velmo::lsp {

namespace {

// A CR directly before an LF does not end the line, the LF does: in "a\r\nb" offset 2 starts no
// line and offset 3 does. `at` may equal the size, but not exceed it.
bool StartsLine(std::string_view bytes, std::size_t at) {
    if (at == 0)
        return true;
    const char before = bytes[at - 1];
    return before == '\n' || (before == '\r' && (at == bytes.size() || bytes[at] != '\n'));
}

} // namespace

std::string BytesFromClient(std::string_view utf8, std::size_t* replaced) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t above = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The parser lets only well-formed UTF-8 through; anything else
        // counts as one character above U+00FF per byte.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Leads up to 0xC3 cover U+0080 to U+00FF, which fit a byte: C3 A9 gives (3 << 6) | 0x29 =
        // 0xE9.
        if (length == 2 && lead <= 0xC3 && i + 1 < utf8.size()) {
            bytes += static_cast<char>(((lead & 0x03) << 6) | (utf8[i + 1] & 0x3F));
        } else {
            ++above;
            bytes += length == 4 ? "??" : "?";
        }
        // The min stops a sequence cut short at the end from carrying `i` past the text.
        i += std::min(length, utf8.size() - i);
    }
    // Added to the caller's count, not assigned, so one counter can run over several changes.
    if (replaced)
        *replaced += above;
    return bytes;
}

std::string BytesToClient(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // The reverse of BytesFromClient: 0xE9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

LineIndex::LineIndex(std::string_view bytes) {
    bytes = bytes.substr(0, kMaxTextBytes);
    starts_.push_back(0);
    // Runs up to the size itself, so "a\n" gets starts 0 and 2, the second being the empty last
    // line.
    for (std::size_t at = 1; at <= bytes.size(); ++at)
        if (StartsLine(bytes, at))
            starts_.push_back(static_cast<std::uint32_t>(at));
    starts_.shrink_to_fit();
}

void LineIndex::Apply(const Edit& edit, std::string_view bytes) {
    // Starts before the edit stay, and so do those after the removed bytes
    // and the byte after them, moved; the ones between are found again,
    // from the edit's offset (where a CR LF may have been split or joined)
    // to the byte after the inserted ones.
    const std::size_t oldEnd = edit.offset + edit.removed;
    const auto keepBefore = std::lower_bound(starts_.begin(), starts_.end(), edit.offset);
    // A start exactly at `oldEnd` is looked for again, since the byte before it may have changed.
    // Removing the LF of "a\r\nb" (offset 2) drops start 3 and finds start 2, after the now lone
    // CR.
    const auto keepAfter = std::upper_bound(keepBefore, starts_.end(), oldEnd);
    std::vector<std::uint32_t> found;
    const std::size_t newEnd = edit.offset + edit.inserted.size();
    for (std::size_t at = std::max<std::size_t>(edit.offset, 1); at <= newEnd && at <= bytes.size();
         ++at)
        if (StartsLine(bytes, at))
            found.push_back(static_cast<std::uint32_t>(at));
    // Signed, because an edit that removes more than it inserts moves the later starts back.
    const std::int64_t shift =
        static_cast<std::int64_t>(edit.inserted.size()) - static_cast<std::int64_t>(edit.removed);
    for (auto start = keepAfter; start != starts_.end(); ++start)
        *start = static_cast<std::uint32_t>(*start + shift);
    // The shift above comes first, as erase and insert invalidate `keepAfter`.
    const auto at = starts_.erase(keepBefore, keepAfter);
    starts_.insert(at, found.begin(), found.end());
    // An edit at offset 0 erases the first start and the search begins at 1, so 0 is put back
    // here; PositionOf relies on it.
    if (starts_.empty() || starts_.front() != 0)
        starts_.insert(starts_.begin(), 0);
}

std::size_t LineIndex::End(std::size_t line, std::string_view bytes) const {
    if (line + 1 >= starts_.size())
        return bytes.size();
    std::size_t end = starts_[line + 1];
    if (end > starts_[line] && bytes[end - 1] == '\n')
        --end;
    // LF goes first, then CR, so a CR LF is taken off whole. The comparison with the line's start
    // keeps an empty first line from reading before the text.
    if (end > starts_[line] && bytes[end - 1] == '\r')
        --end;
    return end;
}

std::size_t LineIndex::OffsetOf(ClientPosition position, std::string_view bytes,
                                bool* clamped) const {
    if (position.line >= starts_.size()) {
        if (clamped)
            *clamped = true;
        return bytes.size();
    }
    const std::size_t start = starts_[position.line];
    const std::size_t end = End(position.line, bytes);
    // A character equal to the line's length is valid: it is the place just after its last byte.
    if (position.character > end - start) {
        if (clamped)
            *clamped = true;
        return end;
    }
    return start + position.character;
}

ClientPosition LineIndex::PositionOf(std::size_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(offset - starts_[line])};
}

std::optional<ClientPosition> ReadPosition(const Json& position) {
    if (!position.is_object())
        return std::nullopt;
    const auto line = position.find("line");
    const auto character = position.find("character");
    // Negative and fractional numbers are refused, and the range is checked before get narrows the
    // value to 32 bits.
    if (line == position.end() || character == position.end() || !line->is_number_unsigned() ||
        !character->is_number_unsigned() || *line > 0xffffffffu || *character > 0xffffffffu)
        return std::nullopt;
    return ClientPosition{line->get<std::uint32_t>(), character->get<std::uint32_t>()};
}

Json WritePosition(ClientPosition position) {
    return Json{{"line", position.line}, {"character", position.character}};
}

Edit EditOfChange(const Json& change, std::string_view bytes, const LineIndex& lines, bool* clamped,
                  std::size_t* replaced) {
    if (!change.is_object())
        throw RpcError(error::kInvalidParams, "a content change that is not an object");
    const auto text = change.find("text");
    if (text == change.end() || !text->is_string())
        throw RpcError(error::kInvalidParams, "a content change without its text");
    Edit edit;
    edit.inserted = BytesFromClient(text->get_ref<const std::string&>(), replaced);
    const auto range = change.find("range");
    if (range == change.end() || range->is_null()) {
        // The offset stays 0, so the edit covers the whole old text.
        edit.removed = bytes.size();
        return edit;
    }
    // The key is checked first because the const operator[] must not be used with a missing one.
    const std::optional<ClientPosition> start = range->is_object() && range->contains("start")
                                                    ? ReadPosition((*range)["start"])
                                                    : std::nullopt;
    const std::optional<ClientPosition> end =
        range->is_object() && range->contains("end") ? ReadPosition((*range)["end"]) : std::nullopt;
    if (!start || !end)
        throw RpcError(error::kInvalidParams, "a content change whose range is not a range");
    if (end->line < start->line || (end->line == start->line && end->character < start->character))
        throw RpcError(error::kInvalidParams, "a content change whose range ends before it starts");
    // Both calls share `clamped`, which OffsetOf sets but never clears, so either end can raise
    // it.
    const std::size_t from = lines.OffsetOf(*start, bytes, clamped);
    const std::size_t to = lines.OffsetOf(*end, bytes, clamped);
    edit.offset = from;
    edit.removed = std::max(from, to) - from;
    return edit;
}

} // namespace velmo::lsp
