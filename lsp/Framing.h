#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::lsp {

// The most one message's body may hold. A body announced larger is passed
// over unread, so no message makes the server allocate more than this (and
// what its JSON takes, which Message.h caps in turn).
inline constexpr std::size_t kMaxMessageBytes = std::size_t(64) << 20;
// The most a message's header part may hold before its blank line.
inline constexpr std::size_t kMaxHeaderBytes = 8 << 10;

// One thing found in the stream: a message's body, or a piece of the stream
// that is not one, with a text for the log.
struct Frame {
    enum class Kind {
        Message,       // `body` holds the message's bytes
        BadHeader,     // a header line that is not "Name: value", or no blank line after them
        MissingLength, // the headers end without a Content-Length
        TooLarge,      // a body longer than the cap, passed over
        CutShort,      // the body ends before its Content-Length: a new header starts inside it
        Truncated,     // the input ends inside a message
    };
    Kind kind = Kind::Message;
    std::string body;
    std::string detail;
};

// Reads messages framed as the protocol frames them: header lines
// "Name: value" ended by CR LF (a bare LF is taken too), a blank line, then
// exactly Content-Length bytes of body. Bytes are fed as they come, in
// pieces of any size; each complete message or broken piece comes out of
// Next in stream order.
//
// After a broken piece the reader looks for the next header: a line end
// preceded by "Content-Length: DIGITS" (any case). A JSON text cannot hold
// that, since its strings hold no raw line end and the name is no JSON
// token, so the search never stops inside a sound body. The same search runs
// over a body as it comes: a body announced too long that runs into the next
// message's header is cut there (CutShort) instead of swallowing it, and a
// body passed over for its size stops at the next header too.
class MessageReader {
public:
    explicit MessageReader(std::size_t maxBody = kMaxMessageBytes);

    void Feed(std::string_view bytes);
    // The next message or broken piece; nothing while more bytes are needed.
    std::optional<Frame> Next();
    // At the end of the input: what is left unfinished, if anything.
    std::optional<Frame> Finish();

private:
    enum class State { Header, Body, Skip, Resync };

    std::optional<Frame> ReadHeader();
    std::optional<Frame> ReadBody();
    std::optional<Frame> SkipBody();
    bool Resync();
    void Compact();
    std::size_t Available() const { return buffer_.size() - start_; }

    std::size_t maxBody_;
    std::string buffer_;
    std::size_t start_ = 0; // bytes before it are used
    State state_ = State::Header;
    std::size_t length_ = 0;  // the body's announced length
    std::size_t scanned_ = 0; // bytes of the body searched for a header so far
};

// Where a header "Content-Length: DIGITS" followed by a line end starts in
// `bytes` at or after `from` (searched from `from` on); npos when there is
// none. `incomplete` is set when the bytes end inside what may become one.
std::size_t FindHeaderStart(std::string_view bytes, std::size_t from, bool* incomplete = nullptr);

// The framed form of a body.
std::string FrameMessage(std::string_view body);

} // namespace velmo::lsp
