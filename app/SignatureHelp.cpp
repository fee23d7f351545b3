/*
 * Shows an action's syntax in a tip over either of two editors. Keys, clicks and the editor's own
 * update signal lead to queueUpdate, which puts the work off to a later turn of the event loop;
 * update then finds the signature at the caret and shows, refreshes or closes the tip. Each editor
 * has its own record, whose active flag decides whether caret movements matter at all. Loss of
 * focus, Escape and newly loaded text close the tip directly.
 */
#include "app/SignatureHelp.h"

#include "app/ProblemsView.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "editing/SignatureTip.h"
#include "help/Signature.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

} // namespace

SignatureHelp::SignatureHelp(Workspace& workspace, ProblemsView& problems, QObject* parent)
    : QObject(parent), workspace_(workspace), problems_(problems) {
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        Editor& editor = of(file);
        ScriptEditor& widget = problems_.editor(file);
        editor.tip = new SignatureTip(&widget);
        editor.widget = &widget;
        editor.viewport = widget.viewport();
        // Both are watched because key presses arrive at the editor itself and mouse presses at
        // its viewport.
        widget.installEventFilter(this);
        widget.viewport()->installEventFilter(this);
        // The caret moved, the view scrolled: the tip follows.
        connect(&widget, &QsciScintillaBase::SCN_UPDATEUI, this,
                [this, file](int) { queueUpdate(file, false); });
        connect(&widget, &ScriptEditor::replaced, this, [this, file] { close(file); });
    }
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
    // Another program took the keyboard.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level})
                        close(file);
            });
}

SignatureHelp::~SignatureHelp() {
    delete ai_.tip;
    delete level_.tip;
}

// The list is held by plain pointer and never dropped, so it must outlive the key and focus
// handling that asks for its popup.
void SignatureHelp::keepWith(ScriptKind file, CompletionList* list) {
    of(file).lists.push_back(list);
}

SignatureTip* SignatureHelp::tip(ScriptKind file) const {
    return file == ScriptKind::Ai ? ai_.tip : level_.tip;
}

// The event filter sees a key before the editor has acted on it, so an update run at once would
// read the old text and caret. Requests to open are each posted; requests to follow are merged
// through updateQueued, so a key and the caret signal it causes cost one update.
void SignatureHelp::queueUpdate(ScriptKind file, bool open) {
    Editor& editor = of(file);
    if (open) {
        QMetaObject::invokeMethod(
            this, [this, file] { update(file, true); }, Qt::QueuedConnection);
        return;
    }
    if (!editor.active || editor.updateQueued)
        return;
    editor.updateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            // Cleared before the update, so that a request made while it runs is queued and not
            // swallowed.
            of(file).updateQueued = false;
            update(file, false);
        },
        Qt::QueuedConnection);
}

void SignatureHelp::update(ScriptKind file, bool open) {
    Editor& editor = of(file);
    // The tip may have been closed between queueing and now; a late follow-up must not bring it
    // back.
    if (!open && !editor.active)
        return;
    ScriptEditor& widget = problems_.editor(file);
    const long position = widget.SendScintilla(Sci::SCI_GETCURRENTPOS);
    // In virtual space the position stays at the line's end, so the columns beyond it have to be
    // asked for separately.
    const long virtualSpace = widget.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    const PairModels models = problems_.models();
    const Signature signature =
        SignatureAt(models.Of(file), workspace_.dialect(), std::size_t(position), virtualSpace > 0);
    if (signature.text.empty() || (!open && signature.line != editor.line) || !widget.isVisible()) {
        close(file);
        return;
    }
    editor.active = true;
    editor.line = signature.line;
    editor.tip->showTip(long(signature.start), signature.text, signature.argument.from,
                        signature.argument.to, signature.note);
}

void SignatureHelp::close(ScriptKind file) {
    Editor& editor = of(file);
    editor.active = false;
    editor.tip->hideTip();
}

void SignatureHelp::focusChanged(QWidget* now) {
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        Editor& editor = of(file);
        if (!editor.active || now == &problems_.editor(file))
            continue;
        // No focus for a moment: a popup went and the window takes it back.
        bool kept = now == nullptr;
        // With no focus widget kept is already true, so the popup is never compared with a null
        // widget.
        for (const CompletionList* list : editor.lists)
            kept = kept || now == list->popup() || list->popup()->isAncestorOf(now);
        if (!kept)
            close(file);
    }
}

bool SignatureHelp::eventFilter(QObject* watched, QEvent* event) {
    // Only the editors' keys and clicks; the editors' own objects compare as
    // they were made, also while they are being destroyed.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::MouseButtonPress)
        return false;
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        Editor& editor = of(file);
        if (watched == editor.viewport) {
            // The click has not moved the caret yet; the queued update sees where it lands.
            if (event->type() == QEvent::MouseButtonPress)
                queueUpdate(file, false);
            return false;
        }
        if (watched != editor.widget || event->type() != QEvent::KeyPress)
            continue;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift does not count against a plain key, so Shift+Space still opens the tip while
        // Ctrl+Space does not.
        const bool plain =
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            Qt::NoModifier;
        if (key->key() == Qt::Key_Escape && plain && editor.active) {
            // An open list goes first.
            for (const CompletionList* list : editor.lists)
                if (list->isOpen())
                    return false;
            // Swallowing the key keeps this Escape from the editor. With a list open the key
            // passes through above and the tip stays, so closing the tip takes another Escape.
            close(file);
            return true;
        }
        // Only a typed blank may open a tip; other keys just let an active one follow. The key
        // itself goes on to the editor.
        queueUpdate(file, plain && key->text() == QLatin1String(" "));
        return false;
    }
    return false;
}

} // namespace velmo
