/*
 * Turns a recovery record into one block of bytes and back. The format is a version line, the
 * path, the left and right texts, their two fingerprints and an end line, in that fixed order.
 * Paths and texts carry their byte count in front, so they may hold any bytes, line ends included.
 * Decoding walks the same order with one Reader that moves forward through the input, and it
 * returns either a whole record or nothing.
 */
#include "core/RecoveryFile.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace velmo {

namespace {

// Compared whole, LF included, so a file whose first line differs in any byte is refused.
constexpr std::string_view kFormatLine = "velmo recovery 1\n";
constexpr std::string_view kEndLine = "end\n";

// These words must stay the ones StyleNamed knows, or the text that carries them can't be read
// back.
std::string_view StyleName(LineEndStyle style) {
    switch (style) {
    case LineEndStyle::LF:
        return "lf";
    case LineEndStyle::CR:
        return "cr";
    case LineEndStyle::CRLF:
        break;
    }
    return "crlf";
}

std::optional<LineEndStyle> StyleNamed(std::string_view name) {
    if (name == "crlf")
        return LineEndStyle::CRLF;
    if (name == "lf")
        return LineEndStyle::LF;
    if (name == "cr")
        return LineEndStyle::CR;
    return std::nullopt;
}

// The count lets the reader take the bytes without searching them: head "path" with the three
// bytes a, LF, b gives "path 3", LF, those three bytes and a closing LF.
void PutBytes(std::string& out, std::string_view head, std::string_view bytes) {
    out += head;
    out += ' ';
    out += std::to_string(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

// Writes five numbers on one line, in the order ReadFingerprint takes them; an absent file gives
// "left-known 0 0 0 0 0".
void PutFingerprint(std::string& out, std::string_view head, const FileFingerprint& print) {
    out += head;
    for (const std::uint64_t value : {std::uint64_t(print.exists), print.device, print.inode,
                                      print.size, std::uint64_t(print.modifiedNs)}) {
        out += ' ';
        out += std::to_string(value);
    }
    out += '\n';
}

// Reads the fields back in the order they were written; any surprise makes
// the whole file unreadable.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool literal(std::string_view text) {
        if (!rest_.starts_with(text))
            return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    // One line without its LF.
    std::optional<std::string_view> line() {
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return text;
    }

    // Takes exactly the counted bytes and the LF that closes them; on failure nothing is consumed.
    std::optional<std::string> bytesAfter(std::string_view count) {
        std::uint64_t size = 0;
        // The size is compared with the rest first, so the subtraction after it can't wrap and the
        // index stays inside the rest.
        if (!Number(count, size) || size > rest_.size() || rest_.size() - size < 1 ||
            rest_[size] != '\n')
            return std::nullopt;
        std::string bytes(rest_.substr(0, size));
        rest_.remove_prefix(size + 1);
        return bytes;
    }

    bool atEnd() const { return rest_.empty(); }

    // The whole text must be digits that fit 64 bits: "12x", "-1" and an empty text all fail.
    static bool Number(std::string_view text, std::uint64_t& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

private:
    // What is still unread. It is only a view, so the caller's bytes must outlive the reader and
    // the lines it hands out.
    std::string_view rest_;
};

// Splits "head a b c" into its words after the expected head.
std::optional<std::string_view> After(std::string_view line, std::string_view head) {
    // The space must follow the head directly, so "left" does not match a "left-known" line.
    if (!line.starts_with(head) || line.size() <= head.size() || line[head.size()] != ' ')
        return std::nullopt;
    return line.substr(head.size() + 1);
}

// Cuts the first word off `words`: "lf 12" gives "lf" and leaves "12"; the next call gives "12"
// and leaves nothing.
std::optional<std::string_view> NextWord(std::string_view& words) {
    if (words.empty())
        return std::nullopt;
    const std::size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    return word;
}

std::optional<std::string> ReadBytes(Reader& reader, std::string_view head) {
    const auto line = reader.line();
    if (!line)
        return std::nullopt;
    const auto count = After(*line, head);
    if (!count)
        return std::nullopt;
    return reader.bytesAfter(*count);
}

std::optional<RecoveredText> ReadText(Reader& reader, std::string_view head) {
    const auto line = reader.line();
    if (!line)
        return std::nullopt;
    auto words = After(*line, head);
    if (!words)
        return std::nullopt;
    const auto style = NextWord(*words);
    const auto count = NextWord(*words);
    // Exactly a style and a count may follow the head.
    if (!style || !count || !words->empty())
        return std::nullopt;
    const auto lineEnds = StyleNamed(*style);
    auto bytes = reader.bytesAfter(*count);
    if (!lineEnds || !bytes)
        return std::nullopt;
    return RecoveredText{std::move(*bytes), *lineEnds};
}

std::optional<FileFingerprint> ReadFingerprint(Reader& reader, std::string_view head) {
    const auto line = reader.line();
    if (!line)
        return std::nullopt;
    auto words = After(*line, head);
    if (!words)
        return std::nullopt;
    std::uint64_t values[5] = {};
    for (std::uint64_t& value : values) {
        const auto word = NextWord(*words);
        if (!word || !Reader::Number(*word, value))
            return std::nullopt;
    }
    // The first number is a flag, so only 0 and 1 pass.
    if (!words->empty() || values[0] > 1 ||
        values[4] > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return FileFingerprint{values[0] == 1, values[1], values[2], values[3],
                           static_cast<std::int64_t>(values[4])};
}

} // namespace

std::string EncodeRecovery(const RecoveryRecord& record) {
    std::string out;
    // The 256 bytes are an estimate for heads, counts and fingerprints; the string grows if they
    // need more.
    out.reserve(record.pairPath.size() + record.left.bytes.size() + record.right.bytes.size() +
                256);
    out += kFormatLine;
    PutBytes(out, "path", record.pairPath);
    // The joined head is a temporary that lives until the call returns, long enough for the view
    // passed on.
    PutBytes(out, std::string("left ") += StyleName(record.left.lineEnds), record.left.bytes);
    PutBytes(out, std::string("right ") += StyleName(record.right.lineEnds), record.right.bytes);
    PutFingerprint(out, "left-known", record.leftKnown);
    PutFingerprint(out, "right-known", record.rightKnown);
    out += kEndLine;
    return out;
}

std::optional<RecoveryRecord> DecodeRecovery(std::string_view bytes) {
    Reader reader(bytes);
    if (!reader.literal(kFormatLine))
        return std::nullopt;
    RecoveryRecord record;
    // Each field is read only when the one before it succeeded, so a value in `rightKnown` means
    // that all five are there to be dereferenced below.
    auto path = ReadBytes(reader, "path");
    auto left = path ? ReadText(reader, "left") : std::nullopt;
    auto right = left ? ReadText(reader, "right") : std::nullopt;
    const auto leftKnown = right ? ReadFingerprint(reader, "left-known") : std::nullopt;
    const auto rightKnown = leftKnown ? ReadFingerprint(reader, "right-known") : std::nullopt;
    // The end line must be the very last bytes: a file cut short fails here or earlier, and so
    // does one with anything appended.
    if (!rightKnown || !reader.literal(kEndLine) || !reader.atEnd())
        return std::nullopt;
    record.pairPath = std::move(*path);
    record.left = std::move(*left);
    record.right = std::move(*right);
    record.leftKnown = *leftKnown;
    record.rightKnown = *rightKnown;
    return record;
}

} // namespace velmo
