/*
 * Marks the matches of the current query with an indicator, limited to the lines around the
 * visible part of the editor. Scrolling, edits, paints and resizes all lead to refresh(), which
 * takes a snapshot of the shown range and its text and searches again only when it differs from
 * the one last marked. That comparison also ends the cycle in which new marks cause a paint and
 * the paint calls refresh() again.
 */
#include "editing/MatchHighlighter.h"

#include "editing/EditorSearch.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QEvent>
#include <QHashFunctions>

namespace velmo {

namespace {
using Sci = QsciScintillaBase;
} // namespace

MatchHighlighter::MatchHighlighter(QsciScintilla& editor) : QObject(&editor), editor_(editor) {
    editor_.SendScintilla(Sci::SCI_INDICSETSTYLE, kIndicator, Sci::INDIC_ROUNDBOX);
    editor_.SendScintilla(Sci::SCI_INDICSETFORE, kIndicator, QColor(255, 176, 0));
    editor_.SendScintilla(Sci::SCI_INDICSETALPHA, kIndicator, 110);
    editor_.SendScintilla(Sci::SCI_INDICSETOUTLINEALPHA, kIndicator, 200);
    editor_.SendScintilla(Sci::SCI_INDICSETUNDER, kIndicator, 1L);
    // Scrolling and edits announce themselves before the paint; a resize
    // that shows more lines only by the paint.
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { refresh(); });
    connect(&editor_, &QsciScintillaBase::SCN_PAINTED, this, [this] { refresh(); });
    editor_.installEventFilter(this);
}

void MatchHighlighter::setQuery(std::optional<SearchQuery> query) {
    if (query && query->text.isEmpty())
        query.reset();
    query_ = std::move(query);
    // The snapshot does not include the query, so it is dropped here; otherwise a new query on an
    // unchanged view would mark nothing.
    marked_.reset();
    if (!query_) {
        clearMarks();
        return;
    }
    refresh();
}

bool MatchHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &editor_ && event->type() == QEvent::Resize)
        refresh();
    // False lets the editor handle the event as usual.
    return false;
}

MatchHighlighter::Shown MatchHighlighter::shown() const {
    const long lines = editor_.SendScintilla(Sci::SCI_GETLINECOUNT);
    const long firstShown = editor_.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    // Display lines differ from document lines when lines wrap or are folded, hence the
    // conversion.
    const long first =
        editor_.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstShown));
    const long onScreen = editor_.SendScintilla(Sci::SCI_LINESONSCREEN);
    // One line more than fits is included, capped at the last line: of 100 lines, first 90 with 20
    // on screen gives 99.
    const long last = std::min(lines - 1, first + onScreen + 1);
    Shown result;
    result.from =
        editor_.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    result.to =
        editor_.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    const auto* text = reinterpret_cast<const char*>(
        editor_.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(result.from),
                              result.to - result.from));
    // The hash reveals an edit that leaves both positions alone, such as one letter typed over
    // another. The pointer is into the editor's own buffer, so it is used at once and not kept.
    result.textHash = qHash(QByteArrayView(text, result.to - result.from));
    return result;
}

void MatchHighlighter::refresh() {
    if (!query_)
        return;
    const Shown now = shown();
    if (marked_ == now)
        return;
    mark(now);
}

void MatchHighlighter::clearMarks() {
    // Clearing and filling act on the current indicator, so it is selected first; mark() relies on
    // this selection for its fills.
    editor_.SendScintilla(Sci::SCI_SETINDICATORCURRENT, kIndicator);
    // The whole document is cleared, since older marks may have scrolled out of the shown range.
    editor_.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL,
                          editor_.SendScintilla(Sci::SCI_GETLENGTH));
}

void MatchHighlighter::mark(const Shown& shown) {
    marked_ = shown;
    // The search moves the editor's target; whoever searches next sets it.
    const long targetStart = editor_.SendScintilla(Sci::SCI_GETTARGETSTART);
    const long targetEnd = editor_.SendScintilla(Sci::SCI_GETTARGETEND);
    clearMarks();
    EditorSearch(editor_, *query_).forEachMatch(shown.from, shown.to, [this](TextRange match) {
        // The fill takes a start and a length, not an end position.
        editor_.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(match.start),
                              match.end - match.start);
    });
    // A paint can fall between someone else's search and the use of its target, so the saved
    // target is put back.
    editor_.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(targetStart),
                          targetEnd);
}

} // namespace velmo
