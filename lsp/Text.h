#pragma once

#include "lsp/Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::lsp {

// The files are 8-bit text and the protocol's strings are UTF-8: byte b of a
// file is the character U+00bb (Latin-1), so a byte 0xE9 travels as "é" and
// comes back as 0xE9. Each byte is thus one UTF-16 code unit too, and a
// position's character (counted in UTF-16 code units) is the byte's column.
//
// A character above U+00FF has no byte: it stands in the server's text as
// one "?" per UTF-16 code unit it takes (two for one beyond U+FFFF), so the
// positions the client sends after it on its line still fall on the same
// bytes. The game reads such a file as those bytes, whatever it shows.

// The bytes of the client's text; `replaced`, when given, counts the
// characters above U+00FF.
std::string BytesFromClient(std::string_view utf8, std::size_t* replaced = nullptr);
// The client's text of the bytes.
std::string BytesToClient(std::string_view bytes);

// The longest text a document may hold: the checker's (ScriptModel.h).
inline constexpr std::size_t kMaxTextBytes = 0xffffffffu - 1;

// A change of a text in the form the pair's texts take it: `removed` bytes
// at `offset` replaced by `inserted`.
struct Edit {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::string inserted;
};

// A place as the protocol gives it: line and character from 0.
struct ClientPosition {
    std::uint32_t line = 0;
    std::uint32_t character = 0;
    friend bool operator==(const ClientPosition&, const ClientPosition&) = default;
};

// The line starts of a text, as the protocol counts lines: CR LF, a lone LF
// and a lone CR each end one, and a text that ends with a line end has an
// empty last line. Kept up to date edit by edit. Texts are shorter than
// kMaxTextBytes, so a start takes four bytes.
class LineIndex {
public:
    explicit LineIndex(std::string_view bytes = {});

    // After `edit` was made to the text, which now holds `bytes`.
    void Apply(const Edit& edit, std::string_view bytes);

    std::size_t LineCount() const { return starts_.size(); }
    std::size_t Start(std::size_t line) const { return starts_[line]; }
    // The offset where the line's text ends, before its line end.
    std::size_t End(std::size_t line, std::string_view bytes) const;

    // Where the client's position falls: a character past the line's end
    // stands for the line's end (as the protocol says), a line past the
    // last for the text's end. `clamped` tells either.
    std::size_t OffsetOf(ClientPosition position, std::string_view bytes,
                         bool* clamped = nullptr) const;
    ClientPosition PositionOf(std::size_t offset) const;

private:
    std::vector<std::uint32_t> starts_;
};

// Reads a position of the protocol; nothing when it is not one.
std::optional<ClientPosition> ReadPosition(const Json& position);
Json WritePosition(ClientPosition position);

// The edit that one of didChange's content changes makes to `bytes`: a
// change with a range replaces it, one without replaces the whole text.
// Throws RpcError (kInvalidParams) for a change that is not one or whose
// range ends before it starts; `clamped` tells a range partly outside the
// text, which stands for the text's part that it covers.
Edit EditOfChange(const Json& change, std::string_view bytes, const LineIndex& lines,
                  bool* clamped = nullptr, std::size_t* replaced = nullptr);

} // namespace velmo::lsp
