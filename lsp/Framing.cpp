/*
 * Turns bytes that arrive in pieces into messages, each made of header lines, a blank line and a
 * body of Content-Length bytes, and writes that form for an outgoing body. Feed appends to one
 * buffer, and Next runs a state machine over it from start_: header, then body, with Skip for a
 * body above the limit and Resync after broken headers. Faults come back as frames with a kind and
 * a detail, after which reading goes on from the next Content-Length header found. Call Next until
 * it gives nothing after each Feed, and Finish when the input ends.
 */
#include "lsp/Framing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace velmo::lsp {

namespace {

constexpr std::string_view kLengthName = "content-length";
// The longest a header search may need to look back from a line end: the
// name, a few blanks around the colon and a number's digits.
constexpr std::size_t kHeaderSearchTail = 64;

// Folds ASCII letters alone, so the result depends on no locale and bytes of 0x80 and above pass
// unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A header name's characters, as HTTP's tokens.
bool IsTokenByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number of a Content-Length value; max() when it is larger than any
// body can be, nothing when it is not a number.
std::optional<std::size_t> ReadLength(std::string_view value) {
    value = Trim(value);
    if (value.empty() || !std::all_of(value.begin(), value.end(), IsDigit))
        return std::nullopt;
    std::size_t length = 0;
    for (const char digit : value) {
        // Stops before the multiplication can overflow: at or below this bound, length * 10 + 9
        // still fits. The remaining digits no longer matter, as the value is already too large.
        if (length > (std::numeric_limits<std::size_t>::max() - 9) / 10)
            return std::numeric_limits<std::size_t>::max();
        length = length * 10 + static_cast<std::size_t>(digit - '0');
    }
    return length;
}

// Where a header "content-length: DIGITS" that ends right before `lineEnd`
// starts, or npos.
std::size_t HeaderEndingAt(std::string_view bytes, std::size_t lineEnd) {
    // Walks backwards over blanks, digits, blanks, the colon, blanks and the name. In
    // "}Content-Length: 12\r\n" the line end is at 19, the digits start at 17, the colon is at 15
    // and the result is 1, so a header glued to the end of a body is found too.
    std::size_t at = lineEnd;
    // The bound keeps the cost per line end constant. The name takes 14 bytes, the colon 1 and a
    // 64-bit number at most 20 digits, which leaves 29 of the 64 for blanks.
    const std::size_t floor = lineEnd > kHeaderSearchTail ? lineEnd - kHeaderSearchTail : 0;
    while (at > floor && IsBlank(bytes[at - 1]))
        --at;
    const std::size_t digitsEnd = at;
    while (at > floor && IsDigit(bytes[at - 1]))
        --at;
    if (at == digitsEnd)
        return std::string_view::npos;
    while (at > floor && IsBlank(bytes[at - 1]))
        --at;
    if (at == floor || bytes[at - 1] != ':')
        return std::string_view::npos;
    --at;
    while (at > floor && IsBlank(bytes[at - 1]))
        --at;
    // The size test comes first because the subtraction in the substr would wrap below zero for a
    // short line.
    if (at < floor + kLengthName.size() ||
        !EqualsIgnoringCase(bytes.substr(at - kLengthName.size(), kLengthName.size()), kLengthName))
        return std::string_view::npos;
    return at - kLengthName.size();
}

// Makes a piece of the input fit for an error text: at most 60 bytes, with control and non-ASCII
// bytes shown as '?'. The casts matter where char is signed, as bytes from 0x80 up would otherwise
// compare as negative.
std::string Quoted(std::string_view line) {
    constexpr std::size_t kShown = 60;
    std::string shown;
    for (const char c : line.substr(0, kShown))
        shown +=
            static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f ? '?' : c;
    return "\"" + shown + (line.size() > kShown ? "...\"" : "\"");
}

Frame Broken(Frame::Kind kind, std::string detail) {
    Frame frame;
    frame.kind = kind;
    frame.detail = std::move(detail);
    return frame;
}

} // namespace

// Tests each CR or LF from `from` on and returns the start of the first Content-Length header that
// ends at one. The header itself may begin before `from`, since the test looks back from the line
// end. `incomplete` is written only when nothing is found.
std::size_t FindHeaderStart(std::string_view bytes, std::size_t from, bool* incomplete) {
    for (std::size_t at = from; at < bytes.size(); ++at) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            break;
        const std::size_t start = HeaderEndingAt(bytes, end);
        if (start != std::string_view::npos)
            return start;
        at = end;
    }
    if (incomplete)
        *incomplete = bytes.size() > from;
    return std::string_view::npos;
}

// The length counts bytes, not characters: "{}" becomes "Content-Length: 2", a blank line and
// "{}".
std::string FrameMessage(std::string_view body) {
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    framed += body;
    return framed;
}

MessageReader::MessageReader(std::size_t maxBody) : maxBody_(maxBody) {}

void MessageReader::Feed(std::string_view bytes) {
    Compact();
    buffer_ += bytes;
}

// Drops consumed bytes from the front of the buffer. Positions survive this because length_ and
// scanned_ are counted from start_, not from the buffer's beginning.
void MessageReader::Compact() {
    if (start_ == buffer_.size()) {
        // The room of a large message goes with it.
        if (buffer_.capacity() > (std::size_t(1) << 20))
            std::string().swap(buffer_);
        buffer_.clear();
        start_ = 0;
    } else if (start_ > (1 << 16) && start_ > buffer_.size() / 2) {
        // Runs only when more than half of the buffer is consumed, so fewer bytes are moved than
        // are dropped and many small messages do not each cost a move.
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

// A step that returns nothing and leaves the state as it was needs more bytes, so Next returns.
// One that returns nothing but changed the state has made progress, and the loop goes on with the
// new state.
std::optional<Frame> MessageReader::Next() {
    for (;;) {
        switch (state_) {
        case State::Header: {
            std::optional<Frame> frame = ReadHeader();
            if (frame || state_ == State::Header)
                return frame;
            break;
        }
        case State::Body: {
            std::optional<Frame> frame = ReadBody();
            if (frame || state_ == State::Body)
                return frame;
            break;
        }
        case State::Skip:
            if (std::optional<Frame> frame = SkipBody(); frame || state_ == State::Skip)
                return frame;
            break;
        case State::Resync:
            if (!Resync())
                return std::nullopt;
            break;
        }
    }
}

// Parses the headers afresh from start_ on each call. Until the blank line has come or a fault is
// found, start_ stays put, so no partly read headers need to be remembered.
std::optional<Frame> MessageReader::ReadHeader() {
    const std::string_view bytes = std::string_view(buffer_).substr(start_);
    // Blank lines between messages are passed over.
    std::size_t first = 0;
    while (first < bytes.size() && (bytes[first] == '\r' || bytes[first] == '\n'))
        ++first;
    if (first == bytes.size()) {
        start_ = buffer_.size();
        return std::nullopt;
    }
    // The header lines up to the blank line, and the line after them if it
    // has come without its line end.
    std::vector<std::string_view> lines;
    bool lastEnded = true; // whether the last of the lines has its line end
    std::size_t at = first;
    std::size_t bodyStart = std::string_view::npos;
    while (at < bytes.size() && at - first <= kMaxHeaderBytes) {
        const std::size_t lf = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, lf == std::string_view::npos ? lf : lf - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (lf == std::string_view::npos && line.empty())
            break; // a blank line's CR without its LF yet
        if (lf != std::string_view::npos && line.empty()) {
            bodyStart = lf + 1;
            break;
        }
        lines.push_back(line);
        if (lf == std::string_view::npos) {
            lastEnded = false;
            break;
        }
        at = lf + 1;
    }
    const bool complete = bodyStart != std::string_view::npos;
    std::optional<std::size_t> length;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Only the last line can be unfinished. It is still checked for bad name bytes, because a
        // JSON body that follows the headers without a blank line may bring no line end at all.
        const bool finished = i + 1 < lines.size() || lastEnded;
        const std::size_t colon = line.find(':');
        const std::size_t nameEnd = colon == std::string_view::npos ? line.size() : colon;
        // A name that only ends in Content-Length is one glued to what came
        // before it.
        const std::string_view name = line.substr(0, nameEnd);
        // The suffix test catches what the byte test lets through: in "nullContent-Length: 20"
        // each byte of the name is a token byte, yet the line is a body's end with a header glued
        // to it.
        const bool goodName =
            std::all_of(name.begin(), name.end(), IsTokenByte) &&
            !(colon != std::string_view::npos && name.size() > kLengthName.size() &&
              EqualsIgnoringCase(name.substr(name.size() - kLengthName.size()), kLengthName));
        if (!goodName || colon == 0 || (finished && colon == std::string_view::npos)) {
            // The next header is looked for from this line on, past its
            // start when it starts the message.
            start_ += static_cast<std::size_t>(line.data() - bytes.data());
            // Without this step "Content-Length : 5" would loop for ever: the blank makes the name
            // bad here, but Resync accepts blanks before the colon and would return to the same
            // place.
            if (i == 0)
                ++start_;
            state_ = State::Resync;
            return Broken(Frame::Kind::BadHeader,
                          "a header line that is not \"Name: value\": " + Quoted(line) +
                              (i > 0 ? " (is the blank line after the headers missing?)" : ""));
        }
        // An unfinished length is left alone, as "1" may still become "12".
        if (!finished || !EqualsIgnoringCase(line.substr(0, colon), kLengthName))
            continue;
        const std::optional<std::size_t> value = ReadLength(line.substr(colon + 1));
        // A repeated header with the same value is accepted; only a differing one is a fault.
        // Moving one byte into the line keeps Resync from finding this same header again.
        if (!value || (length && *length != *value)) {
            start_ += static_cast<std::size_t>(line.data() - bytes.data()) + 1;
            state_ = State::Resync;
            return Broken(Frame::Kind::BadHeader,
                          value ? "two different Content-Length headers"
                                : "a Content-Length that is not a number: " + Quoted(line));
        }
        length = value;
    }
    if (!complete) {
        if (bytes.size() - first <= kMaxHeaderBytes)
            return std::nullopt;
        start_ += first + 1;
        state_ = State::Resync;
        return Broken(Frame::Kind::BadHeader, "headers of more than " +
                                                  std::to_string(kMaxHeaderBytes) +
                                                  " bytes without the blank line that ends them");
    }
    start_ += bodyStart;
    // The headers are already consumed here. With no length the body's end is unknown, so Resync
    // looks for the next header instead.
    if (!length) {
        state_ = State::Resync;
        return Broken(Frame::Kind::MissingLength, "a message without a Content-Length header");
    }
    length_ = *length;
    scanned_ = 0;
    // The fault is reported now, before the body arrives, and Skip then discards the body without
    // gathering it in memory.
    if (length_ > maxBody_) {
        state_ = State::Skip;
        return Broken(Frame::Kind::TooLarge, "a message of " +
                                                 (length_ == std::numeric_limits<std::size_t>::max()
                                                      ? std::string("more bytes than memory holds")
                                                      : std::to_string(length_) + " bytes") +
                                                 ", more than the " + std::to_string(maxBody_) +
                                                 " one message may hold: passed over");
    }
    state_ = State::Body;
    return std::nullopt;
}

// Looks for a header inside the claimed body before accepting it, even when enough bytes are
// there, since a body that is too short would be filled up with the next message. A JSON string
// cannot cause this by itself, because its line breaks are escaped.
std::optional<Frame> MessageReader::ReadBody() {
    const std::string_view body = std::string_view(buffer_).substr(start_, length_);
    // Bytes scanned by earlier calls are not searched again, which keeps a large body arriving in
    // small pieces from being rescanned each time.
    const std::size_t header = FindHeaderStart(body, scanned_ > 0 ? scanned_ - 1 : 0);
    if (header != std::string_view::npos) {
        Frame frame = Broken(Frame::Kind::CutShort,
                             "a message whose body of " + std::to_string(length_) +
                                 " bytes is cut short after " + std::to_string(header) +
                                 " by the next message's header");
        start_ += header;
        state_ = State::Header;
        return frame;
    }
    scanned_ = body.size();
    if (body.size() < length_)
        return std::nullopt;
    Frame frame;
    frame.body = std::string(body);
    start_ += length_;
    state_ = State::Header;
    return frame;
}

// Never yields a frame, as the message was reported when its headers were read. A header found
// inside the body ends the skipping early, just as it cuts short a normal body.
std::optional<Frame> MessageReader::SkipBody() {
    const std::string_view rest = std::string_view(buffer_).substr(start_, length_);
    const std::size_t header = FindHeaderStart(rest, 0);
    if (header != std::string_view::npos) {
        start_ += header;
        state_ = State::Header;
        return std::nullopt;
    }
    if (rest.size() == length_) {
        start_ += length_;
        state_ = State::Header;
        return std::nullopt;
    }
    // The last bytes stay for a header whose line end has not come yet.
    const std::size_t passed =
        rest.size() > kHeaderSearchTail ? rest.size() - kHeaderSearchTail : 0;
    // Both move together, so start_ + length_ remains the body's end. With 1000 bytes to skip and
    // 300 present, 236 are passed, length_ becomes 764 and the 64 kept are still counted in it.
    start_ += passed;
    length_ -= passed;
    return std::nullopt;
}

// Moves start_ to the next Content-Length header and drops what stands before it. If none is
// found, it keeps the last 64 bytes, where a header may have begun whose line end is yet to come.
bool MessageReader::Resync() {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const std::size_t header = FindHeaderStart(rest, 0);
    if (header != std::string_view::npos) {
        start_ += header;
        state_ = State::Header;
        return true;
    }
    if (rest.size() > kHeaderSearchTail)
        start_ = buffer_.size() - kHeaderSearchTail;
    return false;
}

// Reports input that stops within a message, then resets the reader. Leftovers in Resync give no
// frame, since their fault was already reported. Call it after Next has given nothing, because
// messages still in the buffer are dropped.
std::optional<Frame> MessageReader::Finish() {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const bool blank = rest.find_first_not_of("\r\n") == std::string_view::npos;
    std::optional<Frame> frame;
    // Body counts as truncated even with no bytes left over, because its headers have promised a
    // message.
    if ((state_ == State::Header && !blank) || state_ == State::Body || state_ == State::Skip)
        frame = Broken(Frame::Kind::Truncated,
                       state_ == State::Header
                           ? "the input ends inside a message's headers"
                           : "the input ends " + std::to_string(rest.size()) +
                                 " bytes into a message of " + std::to_string(length_) + " bytes");
    buffer_.clear();
    start_ = 0;
    state_ = State::Header;
    return frame;
}

} // namespace velmo::lsp
