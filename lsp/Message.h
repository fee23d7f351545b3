#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo::lsp {

using Json = nlohmann::json;

// JSON-RPC's and the protocol's error codes.
namespace error {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
} // namespace error

// A request that fails with a JSON-RPC error.
class RpcError : public std::runtime_error {
public:
    RpcError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The most a message's JSON may nest and the most values it may hold: the
// parsing stops there and the message is answered as invalid. A message of
// many small values or of deep nesting is thus no way to make the server
// allocate many times its size.
inline constexpr int kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxJsonValues = std::size_t(1) << 20;

// A message as JSON-RPC 2.0 tells them apart.
struct Message {
    enum class Kind { Request, Notification, Response, Invalid };
    Kind kind = Kind::Invalid;
    Json id;            // a request's or response's id; null where there is none to answer
    std::string method; // of a request or notification
    Json params;        // null when the message has none
    Json result;        // of a response
    Json error;         // of a response that failed
    int errorCode = 0;  // why an Invalid message is, with errorText
    std::string errorText;
};

// Reads one message's body. Never throws for what the body holds: a body
// that is no JSON is Invalid with kParseError, one that is not a sound
// JSON-RPC message Invalid with kInvalidRequest (with its id when it has a
// usable one, so that the answer reaches the client's request), one beyond
// the limits above Invalid with kInvalidRequest and no id.
Message ReadMessage(std::string_view body);

Json Request(const Json& id, std::string_view method, Json params);
Json Notification(std::string_view method, Json params);
Json Response(const Json& id, Json result);
Json ErrorResponse(const Json& id, int code, std::string_view message);

// The message as the bytes of its body. Text that is not UTF-8 is written
// with U+FFFD in its place: the texts of the files are turned into UTF-8
// before they get here (Text.h), so only a path's odd bytes can be.
std::string Serialize(const Json& message);

} // namespace velmo::lsp
