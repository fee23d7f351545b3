#pragma once

// The publishDiagnostics notification of a file of a served pair, written
// straight into the text of the message's body. A pair of thousands of
// problems is published after every edit, and writing its text so costs a
// small part of building the same as JSON values and serializing those.

#include "language/Kinds.h"

#include <string>
#include <string_view>

namespace velmo::lsp {

class ServedPair;

// Appends `utf8` to `out` as a JSON string: in quotes, with quotes,
// backslashes and control characters escaped as the JSON library escapes
// them.
void AppendJsonString(std::string& out, std::string_view utf8);
// The same for a file's bytes, each byte above 127 its Latin-1 character
// (as BytesToClient writes them).
void AppendBytesAsJsonString(std::string& out, std::string_view bytes);

// The body of the notification for `file` of `pair`: each of its problems
// as the workspace holds them now, with its range, severity, source, code,
// message and related places (in the pair or in its map), and the
// document's version while the client has it open.
std::string PublishDiagnosticsBody(ServedPair& pair, ScriptKind file);

} // namespace velmo::lsp
