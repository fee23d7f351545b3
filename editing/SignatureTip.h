#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <string_view>

class ScriptEditor;

namespace velmo {

// The tip of signature help over an editor: the syntax of the action being
// typed with the argument at the caret in bold, and a line on that argument
// under it. A window of its own that never takes the focus, placed above
// the action's line from the action's first byte (below the line when the
// screen has no room above), so that a completion popup under the line
// leaves it in view. When it shows and hides is its owner's to say, and the
// owner deletes it (a window of its own has no parent to do so).
class SignatureTip : public QLabel {
    Q_OBJECT

public:
    explicit SignatureTip(ScriptEditor* editor);

    // Shows `text` (bytes) with bytes [from, to) in bold and `note` under it,
    // at document position `position` of the editor.
    void showTip(long position, std::string_view text, std::size_t from, std::size_t to,
                 std::string_view note);
    void hideTip();
    bool isShown() const { return isVisible(); }

    // What it shows, as plain text: the syntax line, its bold part, the note.
    QString syntax() const { return syntax_; }
    QString boldPart() const { return bold_; }
    QString note() const { return note_; }

private:
    void place(long position);

    QPointer<ScriptEditor> editor_;
    QString syntax_;
    QString bold_;
    QString note_;
};

} // namespace velmo
