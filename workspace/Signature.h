#pragma once

// The signature of the action a place of a script stands in: the action's
// syntax line as the game writes it, its parameters (the line's <required>
// and [optional] groups) and the one the place fills. Signature help in the
// language server asks this.

#include "language/Kinds.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class Workspace;

struct ActionSignature {
    // "NAME SYNTAX" ("trigger <name> <event>"); the bytes of each parameter
    // in it, [first, second).
    std::string label;
    std::vector<std::pair<std::size_t, std::size_t>> parameters;
    // The parameter the place fills, or -1 (on the action's own word, or
    // where the action takes nothing).
    int active = -1;
    std::string summary; // the action's one line
};

// The signature at `offset` of `file` of the workspace's pair: on an
// action's word or its arguments, when the dialect knows the action;
// nothing elsewhere (outside an event, in a comment, an unknown action).
std::optional<ActionSignature> SignatureAt(Workspace& workspace, ScriptKind file,
                                           std::size_t offset);

} // namespace velmo
