#pragma once

#include "language/Kinds.h"

#include <QObject>

#include <cstddef>
#include <vector>

class QWidget;

namespace velmo {

class CompletionList;
class ProblemsView;
class SignatureTip;
class Workspace;

// Signature help in both editors: a blank typed where an action's arguments
// go shows the action's syntax above its line with the argument at the
// caret in bold (help/Signature.h); the tip follows the caret through the
// arguments and closes on Escape, when the caret leaves the line (a typed
// line end among others) or the editor's text is loaded anew, and when the
// focus goes anywhere but the editor and its completion lists, or to
// another program.
class SignatureHelp : public QObject {
    Q_OBJECT

public:
    SignatureHelp(Workspace& workspace, ProblemsView& problems, QObject* parent = nullptr);
    ~SignatureHelp() override;

    // A list whose popup may take the focus from `file`'s editor while the
    // tip stays.
    void keepWith(ScriptKind file, CompletionList* list);

    SignatureTip* tip(ScriptKind file) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Editor {
        SignatureTip* tip = nullptr;
        const QObject* widget = nullptr; // the editor and its viewport
        const QObject* viewport = nullptr;
        std::vector<CompletionList*> lists;
        bool active = false;  // shown, and following the caret
        std::size_t line = 0; // the line of the action it shows
        bool updateQueued = false;
    };
    Editor& of(ScriptKind file) { return file == ScriptKind::Ai ? ai_ : level_; }
    // Shows the tip for the caret's place (`open`), or brings a shown one
    // up to date; closes it where no action's arguments stand.
    void update(ScriptKind file, bool open);
    void queueUpdate(ScriptKind file, bool open);
    void close(ScriptKind file);
    void focusChanged(QWidget* now);

    Workspace& workspace_;
    ProblemsView& problems_;
    Editor ai_;
    Editor level_;
};

} // namespace velmo
