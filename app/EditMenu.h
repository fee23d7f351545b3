#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class QsciScintilla;
class ScriptEditor;

namespace velmo {

class CompletionList;
class FindBar;

// The Edit menu: the editing commands, find and replace, and Go to Line,
// acting on the editor that has the keyboard focus (the last one that had
// it while the focus is elsewhere, in the find bar for instance). Each item
// is enabled only while it can act on that editor.
class EditMenu : public QObject {
    Q_OBJECT

public:
    // Appends the menu to `menuBar`; the find bar goes into `barParent`.
    // Notes of the commands go to `note`. It must go before the editors do.
    EditMenu(QMenuBar& menuBar, ScriptEditor& left, ScriptEditor& right, QWidget& barParent,
             std::function<void(const QString&)> note);
    ~EditMenu() override;

    QMenu* menu() const { return Edit1; }
    FindBar* findBar() const { return findBar_; }
    // The editor the commands act on.
    ScriptEditor* target() const;

    // Enables each item by what it can do now.
    void updateActions();

    // Asks for a line number and puts the caret at that line's start.
    void goToLine();

    // Lists a completion list of the left editor in the menu, with its key
    // in the caption (the key stays the list's own): choosing the item opens
    // the list there, or says why nothing opens.
    QAction* addCompletionItem(const QString& caption, const char* name, CompletionList& list);

    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Find1 = nullptr;
    QAction* FindNext1 = nullptr;
    QAction* FindPrevious1 = nullptr;
    QAction* Replace1 = nullptr;
    QAction* GoToLine1 = nullptr;
    QAction* N3 = nullptr;
    // The completion lists of the left editor, added by the window.
    QList<QAction*> CompletionItems;
    QAction* N4 = nullptr;
    // Checked: the editors indent with tab characters; remembered.
    QAction* IndentWithTabs1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(const QString& caption, const char* name, const QList<QKeySequence>& keys,
                     void (EditMenu::*run)());
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void find();
    void findNext();
    void findPrevious();
    void replace();
    void indentWithTabs(bool on);
    void complete(CompletionList& list);

    ScriptEditor& left_;
    ScriptEditor& right_;
    QPointer<ScriptEditor> last_;
    // Whether the clipboard holds text, as it last told.
    bool clipboardHasText_ = false;
    FindBar* findBar_ = nullptr;
    std::function<void(const QString&)> note_;
};

// Takes from the editor's own key bindings every key that an action of the
// window or one of `taken` runs, so that a key runs one command only.
void ReleaseTakenKeys(const QWidget& window, QsciScintilla& editor,
                      const QList<QKeySequence>& taken = {});

} // namespace velmo
