#include "app/EditMenu.h"
#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/LineQuestion.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Windows.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <optional>

namespace {

using velmo::test::Press;
using velmo::test::Type;
using Sci = QsciScintillaBase;
using Keys = QList<QKeySequence>;

QAction* Item(const QString& name) {
    return Form1->findChild<QAction*>(name);
}

// The enabled editing commands of the Edit menu, by name, as the window
// keeps them (the menu is not opened: opening it would bring them up to
// date). The completion lists' items and the setting that can be ticked are
// looked at on their own.
QStringList Enabled() {
    QStringList names;
    for (QAction* item : Form1->Edit1->actions())
        if (!item->isSeparator() && !item->isCheckable() &&
            !item->objectName().startsWith("Complete") && item->isEnabled())
            names << item->objectName();
    return names;
}

void Select(ScriptEditor* editor, long anchor, long caret) {
    editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

// Opens the Edit menu with Alt+E and picks an item by its access letter,
// as the user does from the keyboard.
void PickFromEditMenu(char letter) {
    Press(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(Form1->Edit1->isVisible());
    QTest::keyClick(Form1->Edit1, letter);
    QTRY_VERIFY(!Form1->Edit1->isVisible());
}

// Each key of the window with what it runs, as seen from one editor: the
// window's actions and shortcuts, the menu bar's and the visible buttons'
// access keys, the completion lists of this editor and the editor's own
// key bindings.
std::multimap<QString, QString> KeysSeenFrom(ScriptEditor* editor) {
    std::multimap<QString, QString> keys;
    auto add = [&](const QKeySequence& key, const QString& owner) {
        if (!key.isEmpty())
            keys.emplace(key.toString(QKeySequence::PortableText), owner);
    };
    for (const QAction* action : Form1->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            add(key, "action " + action->objectName());
    for (const QShortcut* shortcut : Form1->findChildren<QShortcut*>())
        for (const QKeySequence& key : shortcut->keys())
            add(key, "shortcut " + shortcut->objectName());
    for (const QAction* head : Form1->MainMenu1->actions())
        add(QKeySequence::mnemonic(head->text()), "menu " + head->text());
    for (const QAbstractButton* button : Form1->findChildren<QAbstractButton*>())
        if (button->isVisible())
            add(QKeySequence::mnemonic(button->text()), "button " + button->text());
    for (const QLabel* label : Form1->findChildren<QLabel*>())
        if (label->isVisible() && label->buddy() != nullptr)
            add(QKeySequence::mnemonic(label->text()), "label " + label->text());
    for (const velmo::CompletionList* list : Form1->findChildren<velmo::CompletionList*>())
        if (list->editor() == editor)
            add(list->shortcut(), "completion list");
    for (const QsciCommand* command : editor->standardCommands()->commands()) {
        add(QKeySequence(command->key()), "editor: " + command->description());
        add(QKeySequence(command->alternateKey()), "editor: " + command->description());
    }
    return keys;
}

} // namespace

class EditMenuTest : public QObject {
    Q_OBJECT

    velmo::test::User user_;

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->SynEdit1->setFocus();
        QApplication::clipboard()->clear();
    }
    void cleanup() {
        velmo::SetLineQuestionSeam({});
        user_.closeWindows();
    }

    void items_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Keys>("keys");
        // clang-format off
        QTest::newRow("Undo")          << "Undo1"         << "&Undo"          << Keys{QKeySequence("Ctrl+Z")};
        QTest::newRow("Redo")          << "Redo1"         << "&Redo"          << Keys{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")};
        QTest::newRow("Cut")           << "Cut1"          << "Cu&t"           << Keys{QKeySequence("Ctrl+X")};
        QTest::newRow("Copy")          << "Copy1"         << "&Copy"          << Keys{QKeySequence("Ctrl+C")};
        QTest::newRow("Paste")         << "Paste1"        << "&Paste"         << Keys{QKeySequence("Ctrl+V")};
        QTest::newRow("Delete")        << "Delete1"       << "&Delete\tDel"   << Keys{};
        QTest::newRow("Select All")    << "SelectAll1"    << "Select &All"    << Keys{QKeySequence("Ctrl+A")};
        QTest::newRow("Find")          << "Find1"         << "&Find..."       << Keys{QKeySequence("Ctrl+F")};
        QTest::newRow("Find Next")     << "FindNext1"     << "Find &Next"     << Keys{QKeySequence("F3")};
        QTest::newRow("Find Previous") << "FindPrevious1" << "Find Pre&vious" << Keys{QKeySequence("Shift+F3")};
        QTest::newRow("Replace")       << "Replace1"      << "R&eplace..."    << Keys{QKeySequence("Ctrl+H")};
        QTest::newRow("Go to Line")    << "GoToLine1"     << "&Go to Line..." << Keys{QKeySequence("Ctrl+G")};
        // clang-format on
    }
    void items() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(Keys, keys);
        QCOMPARE(Form1->Edit1->title(), QString("&Edit"));
        const QList<QAction*> heads = Form1->MainMenu1->actions();
        QCOMPARE(heads.indexOf(Form1->Edit1->menuAction()),
                 heads.indexOf(Form1->File1->menuAction()) + 1);
        QAction* item = Item(name);
        QVERIFY(item);
        QVERIFY(Form1->Edit1->actions().contains(item));
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcuts(), keys);
        QVERIFY(Form1->Edit1->actions().at(7)->isSeparator());
    }

    // The completion lists are listed with their keys, which stay the
    // lists' own; choosing one opens its list in the left editor, or says
    // why nothing opens. They are off while the right editor has the keys.
    void completionItems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<char>("letter");
        // clang-format off
        QTest::newRow("weapons")  << "CompleteWeapons1"  << "&Weapon Names\tCtrl+Shift+W"  << 'w';
        QTest::newRow("triggers") << "CompleteTriggers1" << "Tr&igger Names\tCtrl+Shift+T" << 'i';
        QTest::newRow("AI names") << "CompleteAi1"       << "AI Na&mes\tCtrl+Shift+A"      << 'm';
        // clang-format on
    }
    void completionItems() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(char, letter);
        QAction* item = Item(name);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QVERIFY(item->shortcuts().isEmpty());
        QVERIFY(item->isEnabled());
        Form1->SynEdit2->setFocus();
        QTRY_VERIFY(!item->isEnabled());
        Form1->SynEdit1->setFocus();
        QTRY_VERIFY(item->isEnabled());

        // Before a map: the names lists are empty, and the note says so.
        Type("weapon_k");
        PickFromEditMenu(letter);
        velmo::CompletionList* weapons = Form1->weapons;
        if (letter == 'w') {
            QTRY_VERIFY(weapons->isOpen());
            QCOMPARE(weapons->shownItems(), std::vector<std::string>{"weapon_knife"});
            weapons->close();
        } else {
            QVERIFY(!weapons->isOpen());
            QCOMPARE(Form1->RzStatusPane4->text(),
                     QString("No names to complete yet: Open Map reads a map's names"));
        }
        Form1->setNameCompletions({"alarm"}, {"soldier"});
        Type(" zz");
        item->trigger();
        QCOMPARE(Form1->RzStatusPane4->text(),
                 QString("No name to complete begins with the word at the caret"));
    }

    // "Indent with Tabs" is off at first; picked, both editors indent with
    // tabs, and the next run still does, until it is picked again.
    void indentWithTabsIsRemembered() {
        QAction* item = Item("IndentWithTabs1");
        QVERIFY(item);
        QCOMPARE(item->text(), QString("Indent with Ta&bs"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        Press(Qt::Key_Tab);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray()); // trimmed: virtual space
        Type("x");
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray(8, ' ') + "x");

        PickFromEditMenu('b');
        QVERIFY(item->isChecked());
        for (ScriptEditor* editor : {Form1->SynEdit1, Form1->SynEdit2})
            QVERIFY(editor->indentWithTabs());
        Form1->SynEdit2->setFocus();
        Press(Qt::Key_Tab);
        Type("y");
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("\ty"));

        user_.closeWindows();
        QVERIFY(user_.openWindows());
        QVERIFY(Item("IndentWithTabs1")->isChecked());
        QVERIFY(Form1->SynEdit1->indentWithTabs());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->SynEdit1->setFocus();
        PickFromEditMenu('b');
        QVERIFY(!Item("IndentWithTabs1")->isChecked());
        user_.closeWindows();
        QVERIFY(user_.openWindows());
        QVERIFY(!Item("IndentWithTabs1")->isChecked());
        QVERIFY(!Form1->SynEdit2->indentWithTabs());
    }

    // The items are enabled while they can act on the editor with the
    // focus, and follow its caret, selection, undo history, the focus and
    // the clipboard.
    void itemsFollowTheEditor() {
        const QStringList always{"Find1", "Replace1", "GoToLine1"};
        QCOMPARE(Enabled(), always);

        QApplication::clipboard()->setText("clip");
        QTRY_COMPARE(Enabled(), QStringList{"Paste1"} + always);
        QApplication::clipboard()->clear();
        QTRY_COMPARE(Enabled(), always);

        Type("abc def");
        QTRY_COMPARE(Enabled(), (QStringList{"Undo1", "SelectAll1"} + always));
        Press(Qt::Key_Left, Qt::ShiftModifier);
        QTRY_COMPARE(Enabled(),
                     (QStringList{"Undo1", "Cut1", "Copy1", "Delete1", "SelectAll1"} + always));
        Press(Qt::Key_Right);
        QTRY_COMPARE(Enabled(), (QStringList{"Undo1", "SelectAll1"} + always));

        // The other editor has nothing to undo, nor any text.
        Form1->SynEdit2->setFocus();
        QTRY_COMPARE(Enabled(), always);

        // In the find bar the items follow the editor focused last.
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), Form1->FindBar1->searchField);
        QTRY_COMPARE(Enabled(), always);
        Type("def");
        QTRY_COMPARE(Enabled(),
                     (QStringList{"Find1", "FindNext1", "FindPrevious1", "Replace1", "GoToLine1"}));
        Form1->SynEdit1->setFocus();
        QTRY_COMPARE(Enabled(), (QStringList{"Undo1", "SelectAll1", "Find1", "FindNext1",
                                             "FindPrevious1", "Replace1", "GoToLine1"}));
        Form1->FindBar1->searchField->setFocus();
        QTRY_COMPARE(Enabled(), (QStringList{"Undo1", "SelectAll1", "Find1", "FindNext1",
                                             "FindPrevious1", "Replace1", "GoToLine1"}));
        Form1->FindBar1->searchField->clear();

        // Undo all: Redo can act, Undo cannot.
        Form1->SynEdit1->setFocus();
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray());
        QTRY_COMPARE(Enabled(), (QStringList{"Redo1"} + always));

        // A selection made with the mouse's Select All, read from the menu.
        Press(Qt::Key_Y, Qt::ControlModifier);
        PickFromEditMenu('a');
        QCOMPARE(Form1->SynEdit1->selectedText(), QString("abc def"));
        QTRY_COMPARE(Enabled(),
                     (QStringList{"Undo1", "Cut1", "Copy1", "Delete1", "SelectAll1"} + always));
    }

    // The menu's keys run once: Ctrl+Z undoes one step, not two.
    void keysUndoAndRedoOneStep() {
        for (ScriptEditor* editor : {Form1->SynEdit1, Form1->SynEdit2}) {
            editor->setFocus();
            Type("one");
            Press(Qt::Key_Left);
            Type("X");
            QCOMPARE(editor->bytes(), QByteArray("onXe"));
            Press(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), QByteArray("one"));
            Press(Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), QByteArray("onXe"));
            Press(Qt::Key_Z, Qt::ControlModifier);
            Press(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
            QCOMPARE(editor->bytes(), QByteArray("onXe"));
            Press(Qt::Key_A, Qt::ControlModifier);
            Press(Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QString("onXe"));
            Press(Qt::Key_End);
            Press(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), QByteArray("onXeonXe"));
            Press(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), QByteArray("onXe"));
        }
    }

    // An item picked from the menu edits the text as the editor's own key
    // for the same command does: the pair is marked modified and the left
    // editor trims the lines it leaves with trailing blanks.
    void itemsEditAsTheKeysDo_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<long>("anchor");
        QTest::addColumn<long>("caret");
        QTest::addColumn<QByteArray>("expected");
        const int shift = Qt::ShiftModifier;
        // clang-format off
        QTest::newRow("Cut")    << 't' << int(Qt::Key_Delete) << shift << QByteArray("abc def\r\nx  \r\n") << 4L << 7L << QByteArray("abc\r\nx  \r\n");
        QTest::newRow("Delete") << 'd' << int(Qt::Key_Delete) << 0     << QByteArray("abc def\r\nx  \r\n") << 4L << 7L << QByteArray("abc\r\nx  \r\n");
        QTest::newRow("Paste")  << 'p' << int(Qt::Key_Insert) << shift << QByteArray("abc\r\nx  \r\n")     << 3L << 3L << QByteArray("abc pasted\r\nx  \r\n");
        // clang-format on
    }
    void itemsEditAsTheKeysDo() {
        QFETCH(char, letter);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, text);
        QFETCH(long, anchor);
        QFETCH(long, caret);
        QFETCH(QByteArray, expected);
        QTemporaryDir folder;
        const QString path = folder.filePath("pair.ai");
        QVERIFY(velmo::test::WriteAll(path, text));
        ScriptEditor* editor = Form1->SynEdit1;
        int caretColumn = -1;
        auto run = [&](const std::function<void()>& command) {
            user_.choose(path);
            Press(Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), text);
            QCOMPARE(Form1->RzStatusPane2->text(), QString());
            QApplication::clipboard()->setText(" pasted  ");
            editor->setFocus();
            Select(editor, anchor, caret);
            command();
            QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
            QCOMPARE(editor->bytes(), expected);
            caretColumn = editor->caretColumn();
            Press(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(editor->bytes(), text);
        };
        run([&] { Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
        if (QTest::currentTestFailed())
            return;
        const int byKey = caretColumn;
        Form1->setScriptModified(false);
        run([&] { PickFromEditMenu(letter); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(caretColumn, byKey);
    }

    // Go to Line asks for a number, offering the caret's line, and puts the
    // caret at that line's start in view.
    void goToLine_data() {
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<int>("line");
        // clang-format off
        QTest::newRow("a line far down") << std::optional<int>(400)  << 399;
        QTest::newRow("the first line")  << std::optional<int>(1)    << 0;
        QTest::newRow("past the end")    << std::optional<int>(9999) << 499;
        QTest::newRow("cancelled")       << std::optional<int>()     << 7;
        // clang-format on
    }
    void goToLine() {
        QFETCH(std::optional<int>, answer);
        QFETCH(int, line);
        ScriptEditor* editor = Form1->SynEdit2;
        QByteArray text;
        for (int i = 0; i < 500; ++i)
            text += "wait " + QByteArray::number(i) + "\r\n";
        text.chop(2);
        editor->replaceSelectionText(text);
        editor->setCaret(7, 3);
        editor->setFocus();
        QList<std::pair<int, int>> asked;
        velmo::SetLineQuestionSeam([&](int current, int lines) {
            asked << std::pair(current, lines);
            return answer;
        });
        // From the find bar, it acts on the editor focused last.
        Press(Qt::Key_F, Qt::ControlModifier);
        Press(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(asked, (QList<std::pair<int, int>>{{8, 500}}));
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->caretLine(), line);
        QCOMPARE(editor->caretColumn(), answer ? 0 : 3);
        const long first = editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
        QVERIFY(first <= line);
        QVERIFY(line < first + editor->SendScintilla(Sci::SCI_LINESONSCREEN));
        QCOMPARE(Form1->SynEdit1->caretLine(), 0);
    }

    // One key runs one command: seen from each editor, every key of the
    // window belongs to exactly one owner, and the keys of the File menu,
    // the completion lists and the Navigate menu are theirs.
    void everyKeyHasOneOwner() {
        Press(Qt::Key_H, Qt::ControlModifier); // every control of the find bar shown
        QVERIFY(Form1->FindBar1->replaceField->isVisible());
        for (ScriptEditor* editor : {Form1->SynEdit1, Form1->SynEdit2}) {
            const std::multimap<QString, QString> keys = KeysSeenFrom(editor);
            QStringList clashes;
            for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
                if (keys.count(it->first) == 1)
                    continue;
                QStringList owners;
                for (auto [at, end] = keys.equal_range(it->first); at != end; ++at)
                    owners << at->second;
                clashes << it->first + ": " + owners.join(", ");
            }
            QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));

            auto owner = [&](const char* key) {
                auto at = keys.find(
                    QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::PortableText));
                return at == keys.end() ? QString() : at->second;
            };
            QCOMPARE(owner("Ctrl+N"), QString("action New1"));
            QCOMPARE(owner("Ctrl+O"), QString("action Open1"));
            QCOMPARE(owner("Ctrl+S"), QString("action Save1"));
            if (editor == Form1->SynEdit1)
                for (const char* key : {"Ctrl+Shift+W", "Ctrl+Shift+T", "Ctrl+Shift+A"})
                    QCOMPARE(owner(key), QString("completion list"));
            for (const auto& [key, action] :
                 {std::pair{"F12", "GotoDefinition1"}, std::pair{"Shift+F12", "FindReferences1"},
                  std::pair{"Ctrl+Shift+O", "GotoBlock1"}, std::pair{"F8", "NextProblem1"},
                  std::pair{"Shift+F8", "PreviousProblem1"}})
                QCOMPARE(owner(key), QString("action ") + action);
            QCOMPARE(owner("Ctrl+Space"), QString("completion list"));
            // Ctrl+Up and Ctrl+Down move in an open list; in the editor they
            // stay its own.
            for (const char* key : {"Ctrl+Up", "Ctrl+Down"})
                QVERIFY2(owner(key).startsWith("editor: "), key);
        }
        // Within each menu every access letter is the key of one item.
        for (QMenu* menu : {Form1->File1, Form1->Edit1, Form1->Navigate1}) {
            QStringList letters;
            for (const QAction* item : menu->actions())
                if (!item->isSeparator())
                    letters << QKeySequence::mnemonic(item->text()).toString();
            QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
        }
    }

    // A note tells of the text as it was: any change of either editor's
    // text takes it away (an edit, an undo, a load), nothing else does.
    void notesGoWithTheText_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("goes");
        // clang-format off
        QTest::newRow("typing")                      << "type"        << true;
        QTest::newRow("an undo")                     << "undo"        << true;
        QTest::newRow("typing in the other editor")  << "type right"  << true;
        QTest::newRow("a Replace All")               << "replace all" << true;
        QTest::newRow("the text replaced by a load") << "load"        << true;
        QTest::newRow("moving the caret")            << "move"        << false;
        QTest::newRow("a selection")                 << "select"      << false;
        // clang-format on
    }
    void notesGoWithTheText() {
        QFETCH(QString, change);
        QFETCH(bool, goes);
        Type("hello world");
        Form1->showStatusNote("Block name 'hello' is used twice");
        if (change == "type") {
            Type("x");
        } else if (change == "undo") {
            Press(Qt::Key_Z, Qt::ControlModifier);
        } else if (change == "type right") {
            Form1->SynEdit2->setFocus();
            Type("y");
        } else if (change == "replace all") {
            Form1->FindBar1->openReplace();
            Form1->FindBar1->searchField->setText("o");
            Form1->FindBar1->replaceField->setText("0");
            Form1->FindBar1->replaceAll();
            // The command's own note stays, until the next change.
            QCOMPARE(Form1->RzStatusPane4->text(), QString("Replaced 2 matches"));
            Form1->SynEdit1->setFocus();
            Type("z");
        } else if (change == "load") {
            Form1->SynEdit2->loadFileBytes("other");
        } else if (change == "move") {
            Press(Qt::Key_Home);
        } else {
            Press(Qt::Key_Left, Qt::ShiftModifier);
        }
        QCOMPARE(Form1->RzStatusPane4->text().isEmpty(), goes);
    }

    // A note too long for its pane is cut off before the count of problems,
    // with room between them, and shows whole in the pane's tooltip.
    void longNote() {
        QTRY_VERIFY(!Form1->ProblemCountPane->text().isEmpty());
        const QString note = "Block 'game_manager' is never closed: " + QString(300, 'x');
        Form1->showStatusNote(note);
        QCOMPARE(Form1->RzStatusPane4->toolTip(), note);
        QVERIFY(Form1->RzStatusPane4->geometry().right() + 8 <
                Form1->ProblemCountPane->geometry().left());
        QVERIFY(Form1->ProblemCountPane->width() >= Form1->ProblemCountPane->sizeHint().width());
    }

    // The notes of commands have a pane of their own after the two panes of
    // the status bar, which keep their places.
    void statusNotePane() {
        QCOMPARE(Form1->RzStatusPane4->text(), QString());
        Form1->showStatusNote("Cannot find \"x\"");
        QCOMPARE(Form1->RzStatusPane4->text(), QString("Cannot find \"x\""));
        QCOMPARE(Form1->RzStatusPane2->text(), QString());
        QCOMPARE(Form1->RzStatusPane3->text(), QString());
        QCOMPARE(Form1->RzStatusPane2->width(), 100);
        QCOMPARE(Form1->RzStatusPane3->width(), 285);
        QVERIFY(Form1->RzStatusPane4->x() > Form1->RzStatusPane3->geometry().right());
        // It takes the room up to the pane of what the checks use, a gap
        // before it.
        QVERIFY(Form1->RzStatusPane4->width() > 150);
        QCOMPARE(Form1->RzStatusPane4->geometry().right() + 1 + 12, Form1->ChecksPane1->x());
        const int width = Form1->width();
        Form1->showStatusNote(QString(400, 'x'));
        QCoreApplication::processEvents();
        QCOMPARE(Form1->width(), width);
    }
};

QTEST_MAIN(EditMenuTest)
#include "EditMenuTest.moc"
