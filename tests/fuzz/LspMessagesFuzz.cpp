// Reads arbitrary bytes as a client's stream to velmo-lsp: frames them,
// reads each body as a message and hands the messages to a server (without
// its input and output). What must hold for every input: fed whole or in
// pieces, the stream gives the same messages and broken pieces; no body is
// larger than the cap; each broken piece says what it is; an invalid
// message carries its error; everything the server sends is a message of
// JSON-RPC 2.0 that the reader reads back as one, and an answer goes only
// to a request it was sent.

#include "lsp/Framing.h"
#include "lsp/Message.h"
#include "lsp/Server.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxBody = 4096;

std::vector<velmo::lsp::Frame> Frames(std::string_view input, std::size_t piece) {
    velmo::lsp::MessageReader reader(kMaxBody);
    std::vector<velmo::lsp::Frame> frames;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        reader.Feed(input.substr(at, piece));
        while (std::optional<velmo::lsp::Frame> frame = reader.Next())
            frames.push_back(std::move(*frame));
    }
    if (std::optional<velmo::lsp::Frame> rest = reader.Finish())
        frames.push_back(std::move(*rest));
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<velmo::lsp::Frame> whole = Frames(input, input.size() + 1);
    const std::vector<velmo::lsp::Frame> pieces =
        Frames(input, size > 0 ? std::size_t(data[0] % 13 + 1) : 1);
    FUZZ_CHECK(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        FUZZ_CHECK(whole[i].kind == pieces[i].kind);
        FUZZ_CHECK(whole[i].body == pieces[i].body);
        FUZZ_CHECK(whole[i].body.size() <= kMaxBody);
        FUZZ_CHECK((whole[i].kind == velmo::lsp::Frame::Kind::Message) == whole[i].detail.empty());
    }

    std::set<std::string> requests;
    std::vector<velmo::lsp::Message> messages;
    for (const velmo::lsp::Frame& frame : whole) {
        if (frame.kind != velmo::lsp::Frame::Kind::Message)
            continue;
        velmo::lsp::Message message = velmo::lsp::ReadMessage(frame.body);
        if (message.kind == velmo::lsp::Message::Kind::Invalid) {
            FUZZ_CHECK(message.errorCode != 0 && !message.errorText.empty());
        } else if (message.kind != velmo::lsp::Message::Kind::Response) {
            FUZZ_CHECK(message.params.is_null() || message.params.is_object() ||
                       message.params.is_array());
        }
        if (message.kind == velmo::lsp::Message::Kind::Request ||
            message.kind == velmo::lsp::Message::Kind::Invalid)
            requests.insert(message.id.dump());
        messages.push_back(std::move(message));
    }

    velmo::lsp::Server server([&](const velmo::lsp::Json& sent) {
        const std::string body = velmo::lsp::Serialize(sent);
        const velmo::lsp::Message back = velmo::lsp::ReadMessage(body);
        FUZZ_CHECK(back.kind != velmo::lsp::Message::Kind::Invalid);
        if (back.kind == velmo::lsp::Message::Kind::Response)
            FUZZ_CHECK(requests.count(back.id.dump()) > 0);
    });
    // The messages arrive in two reads, the second half after a check.
    const std::size_t half = messages.size() / 2;
    server.Receive(std::vector<velmo::lsp::Message>(messages.begin(), messages.begin() + half));
    server.Publish();
    server.Receive(std::vector<velmo::lsp::Message>(messages.begin() + half, messages.end()));
    server.Publish();
    return 0;
}
