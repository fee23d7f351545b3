#pragma once

// The language features of the served pairs, as the protocol's answers:
// hover, signature help, completion, definition, references, the document's
// and the workspace's symbols, highlights and the rename of an event. Each
// asks the pair's workspace and the navigation queries beneath it, and
// writes what they find in the protocol's terms (positions by LineIndex,
// texts as the client's characters of the files' bytes).

#include "lsp/Message.h"
#include "lsp/ServedPair.h"
#include "workspace/Assist.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace velmo::lsp {

// What the client can show, from the capabilities of its initialize.
struct ClientAbilities {
    bool hoverMarkdown = false;
    bool completionMarkdown = false;
    bool signatureMarkdown = false;
    bool parameterOffsets = false;    // a parameter's label as [start, end) of the signature's
    bool hierarchicalSymbols = false; // documentSymbol as a tree

    static ClientAbilities Read(const Json& capabilities);
};

// A place of a served document: the pair, its file and the byte offset.
struct DocumentPlace {
    ServedPair& pair;
    ScriptKind kind;
    std::size_t offset;
};

// The error code of a request that is sound but cannot be done.
inline constexpr int kRequestFailed = -32803;

class Features {
public:
    Features();

    void SetAbilities(const ClientAbilities& abilities) { abilities_ = abilities; }
    // The sources the hover asks; another source joins with Add.
    HoverSources& Hovers() { return hovers_; }

    Json Hover(const DocumentPlace& place) const;
    Json SignatureHelp(const DocumentPlace& place) const;
    // `context` is the request's CompletionContext (null when none): a
    // space typed asks only where an argument goes.
    Json Completion(const DocumentPlace& place, const Json& context) const;
    Json Definition(const DocumentPlace& place) const;
    Json References(const DocumentPlace& place, bool includeDeclaration) const;
    Json DocumentHighlight(const DocumentPlace& place) const;
    // The event's name at the place and its range; null elsewhere.
    Json PrepareRename(const DocumentPlace& place) const;
    // Throws RpcError (kRequestFailed) where no event's name stands or for a
    // name that cannot be one.
    Json Rename(const DocumentPlace& place, std::string_view newName) const;
    Json DocumentSymbols(ServedPair& pair, ScriptKind kind) const;
    Json WorkspaceSymbols(std::span<ServedPair* const> pairs, std::string_view query) const;

private:
    HoverSources hovers_;
    ClientAbilities abilities_;
};

} // namespace velmo::lsp
