/*
 * Searches an editor's text for one query through Scintilla messages and works out replacements
 * without changing the document. Every search goes through find, which uses search for one raw hit
 * and retries when a regular expression's match is not a whole word. A range with from above to is
 * searched backward, but the match still has start before end. Searches leave state behind: last_,
 * invalid_ and, for Scintilla's own searches, the target and captured groups. Replacement text is
 * therefore expanded straight after the match it belongs to, before another search or a change of
 * the text.
 */
#include "editing/EditorSearch.h"

#include "editing/CaseFold.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

unsigned long ScintillaFlags(const SearchOptions& options) {
    unsigned long flags = 0;
    if (options.matchCase)
        flags |= Sci::SCFIND_MATCHCASE;
    // With a regular expression the whole-word wish is not passed on to Scintilla; find tests each
    // match for it instead.
    if (options.regularExpression)
        flags |= Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX;
    else if (options.wholeWord)
        flags |= Sci::SCFIND_WHOLEWORD;
    return flags;
}

} // namespace

// The flags and the folding choice are worked out once, from query_ and not from the moved-from
// parameter, so query_ has to be declared before both. Folding here is chosen only for plain text
// that ignores case and holds at least one byte of 0x80 or above; all else goes to Scintilla.
EditorSearch::EditorSearch(const QsciScintillaBase& editor, SearchQuery query)
    : editor_(editor), query_(std::move(query)), flags_(ScintillaFlags(query_.options)),
      foldsLatin1_(!query_.options.matchCase && !query_.options.regularExpression &&
                   std::any_of(query_.text.begin(), query_.text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {}

// Scintilla folds only the ASCII letters of an 8-bit document, so a text
// with accented letters is searched here, by the same folding as the
// completion lists: "\xc9" finds "\xe9". Whole words by the editor's rule.
TextRange EditorSearch::searchFolded(long from, long to) const {
    invalid_ = false;
    const long low = std::min(from, to);
    const long high = std::max(from, to);
    // The pointer leads into Scintilla's own buffer and holds only while the document is
    // unchanged. Offsets found in it count from low, hence the additions when a range is returned.
    const char* bytes = reinterpret_cast<const char*>(editor_.SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(low), high - low));
    if (bytes == nullptr)
        return {};
    const std::string_view range(bytes, static_cast<std::size_t>(high - low));
    const std::string_view needle(query_.text.constData(), std::size_t(query_.text.size()));
    const bool wholeWord = query_.options.wholeWord;
    const auto isMatch = [&](std::size_t at) {
        return !wholeWord || editor_.SendScintilla(Sci::SCI_ISRANGEWORD,
                                                   static_cast<unsigned long>(low + long(at)),
                                                   low + long(at + needle.size()));
    };
    if (from <= to) {
        for (std::size_t at = FindIgnoringCase(range, needle); at != std::string_view::npos;
             at = FindIgnoringCase(range, needle, at + 1))
            if (isMatch(at))
                return {low + long(at), low + long(at + needle.size())};
    } else if (range.size() >= needle.size()) {
        // Goes on from one byte before each rejected candidate. At offset 0 the loop must end, as
        // 0 - 1 in an unsigned type would wrap round to npos.
        for (std::size_t at = FindLastIgnoringCase(range, needle); at != std::string_view::npos;
             at = at == 0 ? std::string_view::npos : FindLastIgnoringCase(range, needle, at - 1))
            if (isMatch(at))
                return {low + long(at), low + long(at + needle.size())};
    }
    return {};
}

long EditorSearch::length() const {
    return editor_.SendScintilla(Sci::SCI_GETLENGTH);
}

// Makes one attempt without the whole-word test for regular expressions. On success Scintilla
// moves the target onto the match, which is why the end is read from the target afterwards.
TextRange EditorSearch::search(long from, long to) const {
    if (query_.text.isEmpty())
        return {};
    if (foldsLatin1_)
        return searchFolded(from, to);
    // Clears an older status first, so that a regex warning read after a failed search can only
    // stem from this pattern.
    editor_.SendScintilla(Sci::SCI_SETSTATUS, 0UL);
    editor_.SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags_);
    editor_.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    const long start =
        editor_.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(query_.text.size()),
                              query_.text.constData());
    if (start < 0) {
        invalid_ = editor_.SendScintilla(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_WARNREGEX;
        editor_.SendScintilla(Sci::SCI_SETSTATUS, 0UL);
        return {};
    }
    invalid_ = false;
    return {start, editor_.SendScintilla(Sci::SCI_GETTARGETEND)};
}

TextRange EditorSearch::find(long from, long to) const {
    // Scintilla's whole-word flag holds for plain text only; a regular
    // expression's match must stand as a word by the same rule.
    const bool checkWord = query_.options.wholeWord && query_.options.regularExpression;
    const bool forward = from <= to;
    for (;;) {
        const TextRange match = search(from, to);
        if (!match.found() || !checkWord ||
            editor_.SendScintilla(Sci::SCI_ISRANGEWORD, static_cast<unsigned long>(match.start),
                                  match.end)) {
            last_ = match;
            return match;
        }
        // A rejected match is not skipped whole, since a valid one may overlap it: forward goes on
        // one character after its start, backward one character before its end. For the pattern
        // "ab" in "xab ab", 1 to 3 is rejected because of the "x", the search resumes at 2 and
        // finds 4 to 6.
        const long after = forward ? editor_.SendScintilla(Sci::SCI_POSITIONAFTER,
                                                           static_cast<unsigned long>(match.start))
                                   : editor_.SendScintilla(Sci::SCI_POSITIONBEFORE,
                                                           static_cast<unsigned long>(match.end));
        // Stops when the step makes no progress, as at the document's end, or leaves the range;
        // without this the loop could run forever or turn round.
        if (forward ? (after <= match.start || after > to) : (after >= match.end || after <= to)) {
            last_ = {};
            return {};
        }
        from = after;
    }
}

// Starts at the far edge of the selection in the search direction, so a selected match is not
// found again at once. Only when that fails does it search from the other end. The result is just
// reported; the selection stays as it is.
EditorSearch::Result EditorSearch::next(bool forward) const {
    const long caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = editor_.SendScintilla(Sci::SCI_GETANCHOR);
    const long selectionStart = std::min(caret, anchor);
    const long selectionEnd = std::max(caret, anchor);
    const long end = length();

    TextRange match;
    if (forward) {
        match = find(selectionEnd, end);
        // An empty match where the caret already stands is the one found last.
        if (match.found() && match.start == match.end && match.start == caret && caret == anchor)
            match = caret < end ? find(editor_.SendScintilla(Sci::SCI_POSITIONAFTER,
                                                             static_cast<unsigned long>(caret)),
                                       end)
                                : TextRange{};
    } else {
        match = find(selectionStart, 0);
        if (match.found() && match.start == match.end && match.start == caret && caret == anchor)
            match = caret > 0 ? find(editor_.SendScintilla(Sci::SCI_POSITIONBEFORE,
                                                           static_cast<unsigned long>(caret)),
                                     0)
                              : TextRange{};
    }
    if (match.found())
        return {Outcome::Found, match};
    if (invalid_)
        return {Outcome::InvalidPattern, {}};
    // A regular expression is matched line by line, and a search text
    // without line ends matches within a line: then the search from the
    // other end need not pass the line where the first one began.
    long stop = forward ? end : 0;
    if (query_.options.regularExpression ||
        (!query_.text.contains('\r') && !query_.text.contains('\n'))) {
        const unsigned long line = static_cast<unsigned long>(editor_.SendScintilla(
            Sci::SCI_LINEFROMPOSITION, forward ? selectionEnd : selectionStart));
        // The stop takes in the whole line of the starting point. With "foo" selected in "foo bar"
        // and no other match, the forward search from 3 fails, the second one runs from 0 to 7 and
        // returns the same "foo" as Wrapped.
        stop = editor_.SendScintilla(
            forward ? Sci::SCI_GETLINEENDPOSITION : Sci::SCI_POSITIONFROMLINE, line);
    }
    match = forward ? find(0, stop) : find(end, stop);
    if (match.found())
        return {Outcome::Wrapped, match};
    return {invalid_ ? Outcome::InvalidPattern : Outcome::NotFound, {}};
}

// True only if the first match inside the range fills it: "a" over the range "aaa" matches 0 to 1
// and gives false. On success the match is also left as the last one, ready for replacementFor.
bool EditorSearch::matchesExactly(long start, long end) const {
    const TextRange match = find(start, end);
    return match.found() && match.start == start && match.end == end;
}

// Plain text is returned as it stands. For a regular expression, group 0 is read from the document
// at last_, the other groups from Scintilla's latest search, so both must still describe the same
// match.
QByteArray EditorSearch::replacementFor(const QByteArray& replacement) const {
    if (!query_.options.regularExpression)
        return replacement;
    return ExpandReplacement(replacement, [this](int group) -> QByteArray {
        if (group == 0) {
            if (!last_.found())
                return {};
            const auto* data = reinterpret_cast<const char*>(editor_.SendScintilla(
                Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(last_.start),
                last_.end - last_.start));
            return QByteArray(data, last_.end - last_.start);
        }
        const long size = editor_.SendScintilla(Sci::SCI_GETTAG, static_cast<unsigned long>(group),
                                                static_cast<void*>(nullptr));
        if (size <= 0)
            return {};
        // The first call with a null buffer only asks for the length. The extra byte leaves room
        // for the terminating zero, which truncate then cuts off.
        QByteArray bytes(size + 1, '\0');
        editor_.SendScintilla(Sci::SCI_GETTAG, static_cast<unsigned long>(group),
                              static_cast<void*>(bytes.data()));
        bytes.truncate(size);
        return bytes;
    });
}

// Visits matches in ascending order without overlap. The bounds and positions are not adjusted
// between matches, so visit must not edit the text.
void EditorSearch::walk(long from, long to, const std::function<void(TextRange)>& visit) const {
    long position = from;
    long previousEnd = -1;
    // Equality is allowed so that an empty match at the very end, such as that of "$", can still
    // be found.
    while (position <= to) {
        const TextRange match = find(position, to);
        if (!match.found())
            return;
        const bool empty = match.start == match.end;
        // Drops an empty match that touches the previous one. With "x*" on "xxa", 0 to 2 is
        // visited, the empty match at 2 is skipped, and the walk resumes at 3.
        if (!(empty && match.start == previousEnd)) {
            visit(match);
            previousEnd = match.end;
        }
        if (!empty) {
            position = match.end;
            continue;
        }
        if (match.end >= to)
            return;
        const long after =
            editor_.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(match.end));
        if (after <= match.end)
            return;
        position = after;
    }
}

void EditorSearch::forEachMatch(long from, long to,
                                const std::function<void(TextRange)>& visit) const {
    walk(from, to, [&](TextRange match) {
        if (match.start != match.end)
            visit(match);
    });
}

// Builds a single block that replaces everything from the first match to the last, with the text
// between matches copied in. Replacing digits by "##" in "a1b2c" gives from 1, to 4, the bytes
// "##b##" and a count of 2. Without a match the bytes and edits stay empty.
EditorSearch::Plan EditorSearch::planReplaceAll(const QByteArray& replacement) const {
    Plan plan;
    const long end = length();
    const auto* text =
        static_cast<const char*>(editor_.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    long copied = -1;
    walk(0, end, [&](TextRange match) {
        if (copied < 0) {
            plan.from = match.start;
            copied = match.start;
        }
        plan.bytes.append(text + copied, match.start - copied);
        const QByteArray replaced = replacementFor(replacement);
        plan.bytes.append(replaced);
        // Edits keep positions of the old text together with the new length; moved needs them
        // sorted by start, which the walk's order ensures.
        plan.edits.push_back({match.start, match.end, long(replaced.size())});
        copied = match.end;
        ++plan.count;
    });
    plan.to = copied < 0 ? 0 : copied;
    return plan;
}

// Maps a position in the old text to the new one. In the "a1b2c" example, 4 lies behind the second
// edit: the first adds 1, the second 1 more, giving 6, where "c" stands in "a##b##c".
long EditorSearch::Plan::moved(long position) const {
    // The last edit that starts at or before the position.
    auto edit = std::upper_bound(edits.begin(), edits.end(), position,
                                 [](long at, const Edit& e) { return at < e.start; });
    if (edit == edits.begin())
        return position;
    --edit;
    long shift = 0;
    for (auto e = edits.begin(); e != edit; ++e)
        shift += e->length - (e->end - e->start);
    const long start = edit->start + shift;
    // A position at an edit's start stays in front of the replacement, also for an empty match;
    // one inside the replaced text goes to the replacement's end.
    if (position == edit->start)
        return start;
    if (position < edit->end)
        return start + edit->length;
    return position + shift + edit->length - (edit->end - edit->start);
}

} // namespace velmo
