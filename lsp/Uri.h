#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::lsp {

// The path of a "file:" URI ("file:///a/b", "file://localhost/a/b"), its
// percent escapes turned into the bytes they stand for; nothing for a URI
// of another scheme or host, or one whose path is not absolute.
std::optional<std::string> PathOfUri(std::string_view uri);

// The "file:" URI of an absolute path: bytes other than letters, digits and
// those RFC 3986 allows in a path are percent-escaped.
std::string UriOfPath(std::string_view path);

} // namespace velmo::lsp
