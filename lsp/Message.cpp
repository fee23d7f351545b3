/*
 * Turns message bodies into Message values and builds the JSON of outgoing ones. ReadMessage
 * parses through LimitedBuilder, which stops the parser once a limit is passed, and then checks
 * the limits, the syntax, the object, the id, the version and last the kind. The id comes before
 * the later checks so that their Invalid results can carry it back to the client. Serialize gives
 * the body's text, without the framing.
 */
#include "lsp/Message.h"

namespace velmo::lsp {

namespace {

// A number such as 1.5 is refused, since an id is compared and sent back as an exact value.
bool UsableId(const Json& id) {
    return id.is_string() || id.is_number_integer();
}

Message Invalid(int code, std::string text, Json id = nullptr) {
    Message message;
    message.kind = Message::Kind::Invalid;
    message.errorCode = code;
    message.errorText = std::move(text);
    message.id = std::move(id);
    return message;
}

// The library's own building of a JSON value from its parser's events,
// stopped as soon as the value nests too deep or holds too many values.
class LimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    // The false turns exceptions off in the base, so a syntax error shows in is_errored instead of
    // being thrown.
    explicit LimitedBuilder(Json& result) : Base(result, false) {}
    bool tooLarge = false;

    // Returning false from an event stops the parser. These functions hide the base's rather than
    // override them, which works because sax_parse is a template on the handler's type.
    bool null() { return Count() && Base::null(); }
    bool boolean(bool value) { return Count() && Base::boolean(value); }
    bool number_integer(Json::number_integer_t value) {
        return Count() && Base::number_integer(value);
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return Count() && Base::number_unsigned(value);
    }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return Count() && Base::number_float(value, text);
    }
    bool string(Json::string_t& value) { return Count() && Base::string(value); }
    bool binary(Json::binary_t& value) { return Count() && Base::binary(value); }
    bool start_object(std::size_t size) { return Enter() && Base::start_object(size); }
    // Undoes the step of Enter, so depth_ counts the containers open now, not those seen so far.
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t size) { return Enter() && Base::start_array(size); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    // Containers count as values too, by way of Enter, while object keys do not. The text [1,[2]]
    // counts 4 values and reaches depth 2.
    bool Count() {
        if (++values_ <= kMaxJsonValues)
            return true;
        tooLarge = true;
        return false;
    }
    // With a limit of 64 the 64th nested container is taken and the 65th stops the parsing.
    bool Enter() {
        if (++depth_ <= kMaxJsonDepth)
            return Count();
        tooLarge = true;
        return false;
    }

    int depth_ = 0;
    std::size_t values_ = 0;
};

} // namespace

Message ReadMessage(std::string_view body) {
    Json json;
    LimitedBuilder builder(json);
    // The true makes bytes after the value an error, and the false refuses comments.
    const bool parsed = Json::sax_parse(body.begin(), body.end(), &builder,
                                        Json::input_format_t::json, true, false);
    // Asked before the parse result, because stopping at a limit also makes parsed false and would
    // be reported as a syntax error.
    if (builder.tooLarge)
        return Invalid(error::kInvalidRequest, "the message nests deeper than " +
                                                   std::to_string(kMaxJsonDepth) +
                                                   " levels or holds more than " +
                                                   std::to_string(kMaxJsonValues) + " values");
    if (!parsed || builder.is_errored())
        return Invalid(error::kParseError, "the message is not JSON");
    if (!json.is_object())
        return Invalid(error::kInvalidRequest, "the message is not a JSON object");
    Json id = nullptr;
    const auto idField = json.find("id");
    if (idField != json.end()) {
        // Only an answer to a message that could not be read has a null id.
        const bool nullAnswer = idField->is_null() && !json.contains("method");
        if (!UsableId(*idField) && !nullAnswer)
            return Invalid(error::kInvalidRequest, "the message's id is neither an integer nor a "
                                                   "string");
        id = *idField;
    }
    const auto version = json.find("jsonrpc");
    if (version == json.end() || *version != "2.0")
        return Invalid(error::kInvalidRequest, "the message lacks \"jsonrpc\": \"2.0\"", id);
    const auto method = json.find("method");
    if (method != json.end()) {
        if (!method->is_string())
            return Invalid(error::kInvalidRequest, "the message's method is not a string", id);
        Message message;
        // The presence of the id alone decides whether the client gets an answer.
        message.kind = idField == json.end() ? Message::Kind::Notification : Message::Kind::Request;
        message.id = std::move(id);
        message.method = method->get<std::string>();
        // A null params counts as none: clients send it for exit.
        if (const auto params = json.find("params"); params != json.end() && !params->is_null()) {
            // The id was moved into the message above, so the error takes it from there.
            if (!params->is_object() && !params->is_array())
                return Invalid(error::kInvalidRequest,
                               "the params of " + message.method +
                                   " are neither an object nor an array",
                               message.id);
            message.params = std::move(*params);
        }
        return message;
    }
    const auto result = json.find("result");
    const auto failure = json.find("error");
    // Exactly one of the two must be there; both or neither falls through to Invalid. A result of
    // null counts as present, because find looks for the key.
    if (idField != json.end() && (result != json.end()) != (failure != json.end())) {
        Message message;
        message.kind = Message::Kind::Response;
        message.id = std::move(id);
        if (result != json.end())
            message.result = std::move(*result);
        else
            message.error = std::move(*failure);
        return message;
    }
    return Invalid(error::kInvalidRequest,
                   "the message is neither a request, a notification nor a response", id);
}

Json Request(const Json& id, std::string_view method, Json params) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

Json Notification(std::string_view method, Json params) {
    return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Json Response(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorResponse(const Json& id, int code, std::string_view message) {
    return Json{
        {"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", message}}}};
}

// The -1 writes everything on one line, and the replace handler keeps dump from throwing on text
// that is not UTF-8.
std::string Serialize(const Json& message) {
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace velmo::lsp
