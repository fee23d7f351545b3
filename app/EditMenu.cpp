/*
 * Builds the Edit menu and keeps its items in line with the editor they would act on. Each command
 * asks target() for that editor when it runs, so no item is tied to one side. Changes of focus,
 * caret, text, clipboard and search text all lead to updateActions(), which works out every state
 * afresh; only the clipboard's answer is kept between calls. Editing commands are handed to the
 * editor and searches to the find bar. ReleaseTakenKeys() stands apart and clears the editors' own
 * bindings that would compete with the window's keys.
 */
#include "app/EditMenu.h"

#include "app/FindBar.h"
#include "app/LineQuestion.h"
#include "app/Settings.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <algorithm>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

// Brings the line into view, in the middle of the editor when it was off
// screen, and puts the caret at its start.
void ShowLineStart(ScriptEditor& editor, int line) {
    const long first = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = editor.SendScintilla(Sci::SCI_LINESONSCREEN);
    if (line < first || line >= first + onScreen)
        editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                             static_cast<unsigned long>(std::max(0L, line - onScreen / 2)));
    editor.setCaret(line, 0);
}

// The clipboard may hand out no data object at all, which counts as no text.
bool ClipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

} // namespace

EditMenu::EditMenu(QMenuBar& menuBar, ScriptEditor& left, ScriptEditor& right, QWidget& barParent,
                   std::function<void(const QString&)> note)
    : left_(left), right_(right), last_(&left), note_(std::move(note)) {
    // The bar gets a function and not an editor, so it can ask for the current target at each use.
    // It is made before the menu items because updateActions() reads it.
    findBar_ = new FindBar([this] { return target(); }, {&left_, &right_}, &barParent);
    connect(findBar_, &FindBar::note, this, note_);
    connect(findBar_, &FindBar::searchTextChanged, this, &EditMenu::updateActions);

    Edit1 = menuBar.addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Undo1 = addItem(QStringLiteral("&Undo"), "Undo1", {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                    &EditMenu::undo);
    Redo1 = addItem(
        QStringLiteral("&Redo"), "Redo1",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        &EditMenu::redo);
    Cut1 = addItem(QStringLiteral("Cu&t"), "Cut1", {QKeySequence(Qt::CTRL | Qt::Key_X)},
                   &EditMenu::cut);
    Copy1 = addItem(QStringLiteral("&Copy"), "Copy1", {QKeySequence(Qt::CTRL | Qt::Key_C)},
                    &EditMenu::copy);
    Paste1 = addItem(QStringLiteral("&Paste"), "Paste1", {QKeySequence(Qt::CTRL | Qt::Key_V)},
                     &EditMenu::paste);
    // Del stays the editors' own key: with nothing selected it deletes the
    // character after the caret, which this item (grey then) cannot. The
    // menu only shows it.
    Delete1 = addItem(QStringLiteral("&Delete\tDel"), "Delete1", {}, &EditMenu::deleteSelection);
    SelectAll1 = addItem(QStringLiteral("Select &All"), "SelectAll1",
                         {QKeySequence(Qt::CTRL | Qt::Key_A)}, &EditMenu::selectAll);
    N2 = Edit1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Find1 = addItem(QStringLiteral("&Find..."), "Find1", {QKeySequence(Qt::CTRL | Qt::Key_F)},
                    &EditMenu::find);
    FindNext1 = addItem(QStringLiteral("Find &Next"), "FindNext1", {QKeySequence(Qt::Key_F3)},
                        &EditMenu::findNext);
    FindPrevious1 = addItem(QStringLiteral("Find Pre&vious"), "FindPrevious1",
                            {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, &EditMenu::findPrevious);
    Replace1 = addItem(QStringLiteral("R&eplace..."), "Replace1",
                       {QKeySequence(Qt::CTRL | Qt::Key_H)}, &EditMenu::replace);
    GoToLine1 = addItem(QStringLiteral("&Go to Line..."), "GoToLine1",
                        {QKeySequence(Qt::CTRL | Qt::Key_G)}, &EditMenu::goToLine);
    N3 = Edit1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    IndentWithTabs1 = Edit1->addAction(QStringLiteral("Indent with Ta&bs"));
    IndentWithTabs1->setObjectName(QStringLiteral("IndentWithTabs1"));
    IndentWithTabs1->setCheckable(true);
    // The mark is set before toggled is connected, so starting up does not write the setting back;
    // the editors are therefore told directly.
    IndentWithTabs1->setChecked(IndentWithTabsSetting());
    for (ScriptEditor* editor : {&left_, &right_})
        editor->setIndentWithTabs(IndentWithTabs1->isChecked());
    connect(IndentWithTabs1, &QAction::toggled, this, &EditMenu::indentWithTabs);

    // The items follow the editor: its caret and selection, its undo
    // history, which editor has the focus, and the clipboard. Before a key
    // reaches the window's shortcuts the editor sees it first, so the state
    // is brought up to date there too.
    connect(Edit1, &QMenu::aboutToShow, this, &EditMenu::updateActions);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only an editor gaining the focus changes the remembered one. When the focus goes to the
        // find bar or elsewhere, the commands keep their editor.
        if (now == &left_ || now == &right_)
            last_ = static_cast<ScriptEditor*>(now);
        updateActions();
    });
    // The clipboard is asked only when it changes: on some platforms each
    // question is a round trip to its owner, and the items follow every key.
    clipboardHasText_ = ClipboardHasText();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        clipboardHasText_ = ClipboardHasText();
        updateActions();
    });
    for (ScriptEditor* editor : {&left_, &right_}) {
        connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, &EditMenu::updateActions);
        connect(editor, &ScriptEditor::changed, this, &EditMenu::updateActions);
        editor->installEventFilter(this);
    }
    // Every item has to exist by now, since updateActions() uses the pointers without testing
    // them.
    updateActions();
}

// Reaches both editors through references, which is why they must still be alive here.
EditMenu::~EditMenu() {
    for (ScriptEditor* editor : {&left_, &right_})
        editor->removeEventFilter(this);
}

// The menu shows the first key of the list and the others work as well: Redo shows Ctrl+Shift+Z
// and also answers to Ctrl+Y. An empty list leaves the item without a key of its own.
QAction* EditMenu::addItem(const QString& caption, const char* name,
                           const QList<QKeySequence>& keys, void (EditMenu::*run)()) {
    QAction* item = Edit1->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcuts(keys);
    connect(item, &QAction::triggered, this, run);
    return item;
}

ScriptEditor* EditMenu::target() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus == &left_ || focus == &right_)
        return static_cast<ScriptEditor*>(focus);
    // The remembered pointer turns null when its editor is destroyed; the left editor then stands
    // in.
    return last_ ? last_.data() : &left_;
}

// ShortcutOverride reaches the focused widget before the key is matched to a shortcut. An item
// that is still grey from an earlier state would miss its key, so the states are renewed here. The
// result is false in every case, so the editor still gets the event.
bool EditMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && (watched == &left_ || watched == &right_))
        updateActions();
    return false;
}

// A disabled action does not answer its shortcut either, so these states govern the keys as well
// as the menu. Copy and Select All change no text and stay available in a read-only editor.
void EditMenu::updateActions() {
    const ScriptEditor* editor = target();
    const bool writable = !editor->isReadOnly();
    const bool selected = !editor->SendScintilla(Sci::SCI_GETSELECTIONEMPTY);
    Undo1->setEnabled(writable && editor->SendScintilla(Sci::SCI_CANUNDO));
    Redo1->setEnabled(writable && editor->SendScintilla(Sci::SCI_CANREDO));
    Cut1->setEnabled(writable && selected);
    Copy1->setEnabled(selected);
    Paste1->setEnabled(writable && clipboardHasText_);
    Delete1->setEnabled(writable && selected);
    SelectAll1->setEnabled(editor->SendScintilla(Sci::SCI_GETLENGTH) > 0);
    // The lists complete in the left editor only.
    for (QAction* item : CompletionItems)
        item->setEnabled(editor == &left_ && writable);
    // Only the two repeating searches need a text beforehand. Find and Replace stay enabled, since
    // they open the bar where it is typed.
    const bool searchable = findBar_->hasSearchText();
    FindNext1->setEnabled(searchable);
    FindPrevious1->setEnabled(searchable);
}

// This command and the editing ones after it test nothing themselves; they rely on updateActions()
// having disabled an item that cannot act.
void EditMenu::undo() {
    target()->undo();
}

void EditMenu::redo() {
    target()->redo();
}

void EditMenu::cut() {
    target()->cut();
}

void EditMenu::copy() {
    target()->copy();
}

void EditMenu::paste() {
    target()->paste();
}

void EditMenu::deleteSelection() {
    target()->removeSelectedText();
}

void EditMenu::selectAll() {
    target()->selectAll(true);
}

void EditMenu::find() {
    findBar_->openFind();
}

void EditMenu::findNext() {
    findBar_->findNext();
}

void EditMenu::findPrevious() {
    findBar_->findPrevious();
}

void EditMenu::replace() {
    findBar_->openReplace();
}

QAction* EditMenu::addCompletionItem(const QString& caption, const char* name,
                                     CompletionList& list) {
    if (N4 == nullptr) {
        // Made with the first completion item, so a menu without any has no empty section. Items
        // go in before N3 too, which puts them after this separator in the order they are added.
        N4 = Edit1->insertSeparator(N3);
        N4->setObjectName(QStringLiteral("N4"));
    }
    // Text after the tab appears in the key column but registers no shortcut, so the key is not
    // claimed twice.
    QAction* item = new QAction(
        caption + QLatin1Char('\t') + list.shortcut().toString(QKeySequence::NativeText), Edit1);
    item->setObjectName(QLatin1String(name));
    Edit1->insertAction(N3, item);
    // The list is held by reference and must live as long as the item can be chosen.
    connect(item, &QAction::triggered, this, [this, &list] { complete(list); });
    CompletionItems << item;
    updateActions();
    return item;
}

void EditMenu::complete(CompletionList& list) {
    // The list works in the left editor, whichever had the focus when the menu was opened.
    left_.setFocus(Qt::OtherFocusReason);
    if (list.open())
        return;
    if (note_)
        note_(list.items().empty()
                  ? QStringLiteral("No names to complete yet: Open Map reads a map's names")
                  : QStringLiteral("No name to complete begins with the word at the caret"));
}

void EditMenu::indentWithTabs(bool on) {
    for (ScriptEditor* editor : {&left_, &right_})
        editor->setIndentWithTabs(on);
    SetIndentWithTabsSetting(on);
}

void EditMenu::goToLine() {
    // The editor is settled before the question, because the dialog takes the focus away. It gets
    // the focus back even when the question is cancelled.
    ScriptEditor* editor = target();
    const int lines = int(editor->SendScintilla(Sci::SCI_GETLINECOUNT));
    const std::optional<int> line = AskLineNumber(editor->caretLine() + 1, lines);
    editor->setFocus(Qt::OtherFocusReason);
    // The user counts lines from 1 and the editor from 0. In a text of 120 lines, 500 leads to
    // index 119 and 0 to index 0.
    if (line)
        ShowLineStart(*editor, std::clamp(*line, 1, lines) - 1);
}

// Sees only the actions that exist below the window when it is called, so it belongs after the
// menus are built. Keys that are merely written in a caption, such as those of the completion
// lists, are not found there and have to come in through the list of taken keys.
void ReleaseTakenKeys(const QWidget& window, QsciScintilla& editor,
                      const QList<QKeySequence>& taken) {
    QList<int> keys;
    auto add = [&](const QKeySequence& sequence) {
        // Only the first stroke counts, since the editor would act on it before a second one came:
        // Ctrl+K, Ctrl+C releases Ctrl+K.
        if (!sequence.isEmpty())
            keys << sequence[0].toCombined();
    };
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& sequence : action->shortcuts())
            add(sequence);
    for (const QKeySequence& sequence : taken)
        add(sequence);
    for (QsciCommand* command : editor.standardCommands()->commands()) {
        // A key of 0 means unbound. The main and the alternate key are released separately, so a
        // command that loses one can still be reached by the other.
        if (command->key() != 0 && keys.contains(command->key()))
            command->setKey(0);
        if (command->alternateKey() != 0 && keys.contains(command->alternateKey()))
            command->setAlternateKey(0);
    }
}

} // namespace velmo
