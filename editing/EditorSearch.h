#pragma once

#include "editing/Search.h"

#include <QByteArray>

#include <functional>
#include <vector>

class QsciScintillaBase;

namespace velmo {

// A range of byte positions [start, end) of a document; start < 0 when
// nothing was found.
struct TextRange {
    long start = -1;
    long end = -1;
    bool found() const { return start >= 0; }
    bool operator==(const TextRange&) const = default;
};

// Searches an editor's bytes with Scintilla's own search: plain text, or a
// regular expression in ECMAScript syntax matched byte by byte; whole words
// by the editor's word characters. Each search sets the editor's search
// target and flags; the text and the selection stay as they are.
class EditorSearch {
public:
    EditorSearch(const QsciScintillaBase& editor, SearchQuery query);

    // The first match in [from, to); when to < from, the last match that
    // lies in [to, from).
    TextRange find(long from, long to) const;
    // The last search found the regular expression invalid.
    bool invalidPattern() const { return invalid_; }

    enum class Outcome { Found, Wrapped, NotFound, InvalidPattern };
    struct Result {
        Outcome outcome = Outcome::NotFound;
        TextRange match;
    };
    // The match after the selection (`forward`) or before it; past the end
    // of the document (or its start) the search goes on from the other end.
    Result next(bool forward) const;

    // Whether [start, end) is itself a match, as a selection that a single
    // replacement acts on.
    bool matchesExactly(long start, long end) const;
    // What the match found last is replaced by: `replacement` with the
    // match's groups for a regular expression, itself otherwise.
    QByteArray replacementFor(const QByteArray& replacement) const;

    // Calls `visit` for each non-empty match in [from, to), in order.
    void forEachMatch(long from, long to, const std::function<void(TextRange)>& visit) const;

    // Every match of the document replaced, as one replacement of the range
    // from the first match's start to the last match's end: `bytes` holds
    // the replacements and, unchanged, the text between them.
    struct Plan {
        long from = 0;
        long to = 0;
        QByteArray bytes;
        int count = 0;
        // Where a position of the text before the replacement stands after
        // it; a position inside a match goes to the end of its replacement.
        long moved(long position) const;

        struct Edit {
            long start;
            long end;
            long length; // of the replacement
        };
        std::vector<Edit> edits;
    };
    Plan planReplaceAll(const QByteArray& replacement) const;

private:
    TextRange search(long from, long to) const;
    TextRange searchFolded(long from, long to) const;
    // Walks the matches of [from, to) in order; an empty match right after
    // the previous one is passed over, so every step moves on.
    void walk(long from, long to, const std::function<void(TextRange)>& visit) const;
    long length() const;

    const QsciScintillaBase& editor_;
    SearchQuery query_;
    unsigned long flags_ = 0;
    // A search text with 8-bit letters, case ignored: searched by our folding.
    bool foldsLatin1_ = false;
    mutable bool invalid_ = false;
    mutable TextRange last_;
};

} // namespace velmo
