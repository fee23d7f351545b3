/*
 * Converts between file URIs and paths purely as text, without touching the file system. PathOfUri
 * takes the scheme and host off the front and the query and fragment off the end, and only then
 * decodes what is left. UriOfPath escapes bytes so that PathOfUri gives back the same path,
 * provided it is absolute and holds no NUL.
 */
#include "lsp/Uri.h"

#include <cstring>

namespace velmo::lsp {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `prefix` must be in lower case, since only `text` is folded.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
    if (!StartsWithIgnoringCase(uri, "file://"))
        return std::nullopt;
    uri.remove_prefix(7);
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    // The size test keeps a longer host such as "localhost2" from passing on its start alone.
    if (!host.empty() && !(host.size() == 9 && StartsWithIgnoringCase(host, "localhost")))
        return std::nullopt;
    uri.remove_prefix(slash);
    // Cut before decoding, so that an escaped %3F or %23 stays part of the path.
    uri = uri.substr(0, uri.find_first_of("?#"));
    std::string path;
    path.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // A `%` without two hex digits after it is kept as it stands; "%2F" gives 2 * 16 + 15 =
        // 47, a slash.
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
            HexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // An escape of %00 decodes to a NUL, which would cut the path short in C file calls.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::string UriOfPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // strchr also finds the NUL that ends its list, so a zero byte has to be ruled out first.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr("-._~!$&'()*+,;=:@/", c))) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

} // namespace velmo::lsp
