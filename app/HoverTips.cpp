/*
 * Answers the tool tip events of two editors with what the hover sources say about the byte under
 * the mouse. Both the event filter and textAt() run beforeLookup_ ahead of asking the sources, so
 * that the offset and the workspace speak of the same text. The first part found also decides the
 * area in which the tip stays up.
 */
#include "app/HoverTips.h"

#include "editing/ScriptEditor.h"
#include "editing/Search.h"
#include "workspace/Workspace.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace velmo {

using Sci = QsciScintillaBase;

HoverTips::HoverTips(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level,
                     std::function<void()> beforeLookup, QObject* parent)
    : QObject(parent), workspace_(workspace), ai_(ai), level_(level),
      beforeLookup_(std::move(beforeLookup)) {
    // The viewport is the widget under the mouse in a scroll area, so the tool tip events arrive
    // there and not at the editor itself.
    for (ScriptEditor* editor : {&ai_, &level_})
        editor->viewport()->installEventFilter(this);
}

QString HoverTips::textAt(ScriptKind file, long offset) {
    if (beforeLookup_)
        beforeLookup_();
    return FromBytes(HoverSources::Joined(sources_.At(workspace_, file, std::size_t(offset))));
}

bool HoverTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    ScriptEditor* editor = watched == ai_.viewport()      ? &ai_
                           : watched == level_.viewport() ? &level_
                                                          : nullptr;
    if (editor == nullptr)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // Gives -1 when the point is not close to a character, as right of a line's end; no source is
    // asked then.
    const long position = editor->SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE,
                                                help->pos().x(), help->pos().y());
    if (beforeLookup_)
        beforeLookup_();
    const ScriptKind file = editor == &ai_ ? ScriptKind::Ai : ScriptKind::Level;
    const std::vector<HoverPart> parts = position < 0
                                             ? std::vector<HoverPart>()
                                             : sources_.At(workspace_, file, std::size_t(position));
    const QString text = FromBytes(HoverSources::Joined(parts));
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip goes when the mouse leaves the bytes its first part is about.
    const long from = long(parts.front().from);
    // At least one byte: a part from 12 to 12 counts as 12 to 13.
    const long to = std::max(from + 1, long(parts.front().to));
    const int x = int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, from));
    const int y = int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, from));
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, from);
    // A part that runs on to another line gets the rest of its first line, up to the viewport's
    // edge.
    const bool oneLine = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, to) == line;
    const int right = oneLine ? int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, to))
                              : editor->viewport()->width();
    const int height = int(editor->SendScintilla(Sci::SCI_TEXTHEIGHT, line));
    // The tips are plain text, also where a line looks like a tag ("<head>").
    const QString shown = Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
    // The position is in screen coordinates, the rectangle in the viewport's. It is at least 1
    // wide because Qt disregards an empty one.
    QToolTip::showText(help->globalPos(), shown, editor->viewport(),
                       QRect(x, y, std::max(1, right - x), height));
    return true;
}

} // namespace velmo
