/*
 * Puts an editor's caret at a byte position by Scintilla messages, doing the scrolling sums in
 * display lines so that folded or wrapped lines count as they appear.
 */
#include "editing/Places.h"

#include "editing/ScriptEditor.h"

#include <algorithm>

namespace velmo {

void MoveToPlace(ScriptEditor& editor, long position) {
    using Sci = QsciScintillaBase;
    editor.window()->activateWindow();
    editor.setFocus(Qt::OtherFocusReason);
    // A place beyond the text lands at its end, a negative one at 0.
    position = std::clamp(position, 0L, editor.SendScintilla(Sci::SCI_GETLENGTH));
    editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    const long line =
        editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long shown =
        editor.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long first = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = std::max(1L, editor.SendScintilla(Sci::SCI_LINESONSCREEN));
    if (shown < first || shown >= first + onScreen)
        editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                             static_cast<unsigned long>(std::max(0L, shown - onScreen / 2)));
    // Sideways as far as the caret needs.
    editor.SendScintilla(Sci::SCI_SCROLLCARET);
    editor.SendScintilla(Sci::SCI_CHOOSECARETX);
}

} // namespace velmo
