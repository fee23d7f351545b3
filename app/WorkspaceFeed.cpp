/*
 * Mirrors the text of two Scintilla editors into a workspace, byte for byte. Edit signals pass
 * through edited() as small splices, while replaced() sends the whole buffer and is also the
 * fallback when lengths differ. Both read the editor's current text, so they rely on running after
 * the change is in the buffer.
 */
#include "app/WorkspaceFeed.h"

#include "editing/ScriptEditor.h"
#include "workspace/Workspace.h"

namespace velmo {

namespace {

// The view points into the editor's own buffer without copying, so it must be used before the text
// changes again.
std::string_view Range(ScriptEditor& editor, long position, long length) {
    const auto* data = reinterpret_cast<const char*>(editor.SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
    return data == nullptr ? std::string_view() : std::string_view(data, std::size_t(length));
}

} // namespace

WorkspaceFeed::WorkspaceFeed(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level,
                             QObject* parent)
    : QObject(parent), workspace_(workspace), ai_(ai), level_(level) {
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        ScriptEditor& edited = editor(file);
        connect(&edited, &ScriptEditor::changeMade, this,
                [this, file](const ScriptEditor::Change& change) {
                    this->edited(file, change.insertion, change.position, change.length);
                });
        connect(&edited, &ScriptEditor::replaced, this, [this, file] { replaced(file); });
        // The signals tell only of later changes, so the text already there is handed over now.
        replaced(file);
    }
}

void WorkspaceFeed::edited(ScriptKind file, bool insertion, long position, long length) {
    ScriptEditor& changed = editor(file);
    // Inserting "ab" at 5 becomes Edit(file, 5, 0, "ab"); deleting it again becomes Edit(file, 5,
    // 2, {}).
    if (insertion)
        workspace_.Edit(file, std::size_t(position), 0, Range(changed, position, length));
    else
        workspace_.Edit(file, std::size_t(position), std::size_t(length), {});
    if (workspace_.Text(file).size() !=
        std::size_t(changed.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)))
        replaced(file);
}

void WorkspaceFeed::replaced(ScriptKind file) {
    ScriptEditor& changed = editor(file);
    const auto length = std::size_t(changed.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* data = static_cast<const char*>(
        changed.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    workspace_.SetText(file, std::string_view(data, length));
}

void WorkspaceFeed::makeSure() {
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level})
        if (workspace_.Text(file).size() !=
            std::size_t(editor(file).SendScintilla(QsciScintillaBase::SCI_GETLENGTH)))
            replaced(file);
}

} // namespace velmo
