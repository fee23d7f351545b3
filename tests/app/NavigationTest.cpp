// The Navigate menu in the main window, driven by its keys as the user
// drives it: go to definition (F12 and Ctrl+click), references (Shift+F12)
// with their window, go to block (Ctrl+Shift+O) with its filter, context
// completion (Ctrl+Space). That each key has one owner is the Edit menu's
// test of every key of the window.

#include "app/Navigation.h"
#include "app/Globals.h"
#include "app/GoToBlock.h"
#include "app/ProblemsView.h"
#include "app/ReferenceList.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

using velmo::ScriptKind;
using Names = std::vector<std::string>;

// Form1 is asked again on each call, so a test gets the navigation of the windows that init() has
// just opened and keeps nothing from an earlier test.
velmo::Navigation& Navigation() {
    return Form1->navigation();
}

// A Scintilla position counts bytes from the start of the document, not characters, so it can be
// used directly as an index into editor->bytes().
long Caret(ScriptEditor* editor) {
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

// Scintilla numbers lines from 0; the 1 added here gives the numbering that the tests and the
// reference rows use.
int CaretLine(ScriptEditor* editor) {
    return int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, Caret(editor))) + 1;
}

// The caret put on `word` of line `line` (from 1), `into` bytes in.
void PutCaret(ScriptEditor* editor, int line, const QByteArray& word, int into = 1) {
    // The message wants a line counted from 0, hence line - 1; the byte position it gives is where
    // the search for the word starts.
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
    const QByteArray text = editor->bytes();
    // The search is case-sensitive and does not stop at the end of the line: a word missing from
    // the given line would be found further down. The word therefore has to be spelled exactly as
    // the script has it.
    const qsizetype at = text.indexOf(word, start);
    QVERIFY(at >= 0);
    // Keys are sent to an editor after this, and several tests compare
    // QApplication::focusWidget(), so the focus has to start in the editor that holds the caret.
    editor->setFocus();
    // With the default of 1 the caret stands inside the word, after its first letter. An offset
    // equal to the word's length puts it behind the word: 9 for "gate_door".
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at + into));
}

// Reads from the caret forward to the next blank, control character or end of text, and never
// looks back. A caret in the middle of a word gives its tail, so comparing with a whole word also
// checks that the caret stands on the first letter.
QByteArray WordAtCaret(ScriptEditor* editor) {
    const QByteArray text = editor->bytes();
    const long caret = Caret(editor);
    qsizetype end = caret;
    while (end < text.size() && text[end] > ' ')
        ++end;
    return text.mid(caret, end - caret);
}

bool LineShown(ScriptEditor* editor, int line) {
    const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long count = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    return line - 1 >= first && line - 1 < first + count;
}

// The navigation commands give their messages in this pane of the status bar; tests set it
// beforehand through showStatusNote() so that an old text can't pass for a new one.
QString Note() {
    return Form1->RzStatusPane4->text();
}

} // namespace

// QtTest runs init() before and cleanup() after every test function and every data row, so each
// starts with newly opened windows and an empty folder. The _data functions supply the rows for
// the test of the same name.
class NavigationTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Stands in for the user's answers to file dialogs: choose() names the file and has to come
    // before the click on the button that opens it.
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // The navigation pair opened, with a hundred lines before it in the AI
    // script's copy so that jumps scroll.
    void openPair(int padding = 0) {
        QByteArray ai = velmo::test::ReadAll(QStringLiteral(VELMO_FIXTURES "/scripts/navigate.ai"));
        ai.prepend(QByteArray("//\n").repeated(padding));
        QVERIFY(velmo::test::WriteAll(path("nav.ai"), ai));
        // QFile::copy does not overwrite, so this fails if nav.script is already there. It relies
        // on cleanup() having emptied the folder and on openPair() being called once per test.
        QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/navigate.script"),
                            path("nav.script")));
        // Just the .ai file is chosen; the tests then expect the script of the same base name,
        // nav.script, in SynEdit2.
        user_.choose(path("nav.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, path("nav.ai"));
    }

private slots:
    // Qt reports no focus widget while none of the application's windows is active, so the focus
    // checks would fail without this wait. If init() fails, QtTest skips the test function itself.
    void init() {
        QVERIFY(user_.openWindows());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    // The windows go first, as they have the scripts of the folder open. The folder is made again
    // because folder_ creates it once, for the whole run, and the next openPair() writes into it.
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Index 3 has no row: it is the separator between the three jumps and the two problem
    // commands, and menu() checks it by itself.
    void menu_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // clang-format off
        QTest::newRow("definition") << 0 << "GotoDefinition1" << "Go to &Definition" << QKeySequence("F12");
        QTest::newRow("references") << 1 << "FindReferences1" << "Find &References" << QKeySequence("Shift+F12");
        QTest::newRow("block")      << 2 << "GotoBlock1" << "Go to &Block..." << QKeySequence("Ctrl+Shift+O");
        QTest::newRow("next")       << 4 << "NextProblem1" << "&Next Problem" << QKeySequence("F8");
        QTest::newRow("previous")   << 5 << "PreviousProblem1" << "&Previous Problem" << QKeySequence("Shift+F8");
        // clang-format on
    }
    void menu() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QCOMPARE(Form1->Navigate1->objectName(), QString("Navigate1"));
        QCOMPARE(Form1->Navigate1->title(), QString("&Navigate"));
        // The order of the bar matters here, not just its contents: File has to be the first menu
        // and Navigate the last.
        const QList<QAction*> bar = Form1->MainMenu1->actions();
        QCOMPARE(bar.front(), Form1->File1->menuAction());
        QCOMPARE(bar.back(), Form1->Navigate1->menuAction());
        const QList<QAction*> items = Form1->Navigate1->actions();
        // The size is compared before any item is read by index, so a shorter menu ends the test
        // here and not in an access past the end of the list.
        QCOMPARE(items.size(), 6);
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[index]->objectName(), name);
        QCOMPARE(items[index]->text(), caption);
        QCOMPARE(items[index]->shortcut(), shortcut);
    }

    void definitionByF12_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("fromLevel");
        QTest::addColumn<bool>("toLevel");
        QTest::addColumn<int>("targetLine");
        QTest::addColumn<QByteArray>("targetWord");
        QTest::addColumn<QString>("note");
        // clang-format off
        QTest::newRow("forward in the file")   << 106 << QByteArray("officer1") << false << false << 122 << QByteArray("trigger") << "";
        // The script's block is called player, so PLAYER finds it only if case is ignored.
        QTest::newRow("backward, name's case") << 125 << QByteArray("PLAYER") << false << false << 109 << QByteArray("trigger") << "";
        // The target is in the level script, which has no padding, so 4 is the line in
        // navigate.script itself.
        QTest::newRow("into the other file")   << 111 << QByteArray("Gate_Guard") << false << true << 4 << QByteArray("trigger") << "";
        QTest::newRow("out of the level script") << 8 << QByteArray("gate_open") << true << false << 109 << QByteArray("trigger") << "";
        QTest::newRow("missing event: its block") << 6 << QByteArray("halt") << true << false << 115 << QByteArray("officer1")
            << "Block 'officer1' has no event 'trigger halt'";
        // clang-format on
    }
    void definitionByF12() {
        QFETCH(int, line);
        QFETCH(QByteArray, word);
        QFETCH(bool, fromLevel);
        QFETCH(bool, toLevel);
        QFETCH(int, targetLine);
        QFETCH(QByteArray, targetWord);
        QFETCH(QString, note);
        openPair(100);
        ScriptEditor* from = fromLevel ? Form1->SynEdit2 : Form1->SynEdit1;
        ScriptEditor* to = toLevel ? Form1->SynEdit2 : Form1->SynEdit1;
        PutCaret(from, line, word);
        // A text is put in the pane first so that the rows expecting an empty note prove that F12
        // cleared it. Starting from an empty pane, they would pass even if nothing had been
        // written.
        Form1->showStatusNote("before");
        QTest::keyClick(from, Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), to);
        QCOMPARE(CaretLine(to), targetLine);
        // The jump has to land on the first letter: one byte further on, this would read "rigger".
        QCOMPARE(WordAtCaret(to), targetWord);
        QVERIFY(LineShown(to, targetLine));
        QCOMPARE(Note(), note);
    }

    void definitionNowhere() {
        openPair();
        // A missing block: a note, and the caret stays.
        PutCaret(Form1->SynEdit2, 7, "nobody");
        // Taken after PutCaret, so the comparison below shows what F12 alone did to the caret.
        const long before = Caret(Form1->SynEdit2);
        QTest::keyClick(Form1->SynEdit2, Qt::Key_F12);
        QCOMPARE(Note(), QString("No block 'nobody' in the AI script or in the level script"));
        QCOMPARE(Caret(Form1->SynEdit2), before);
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit2);
        // A block's name or an event's header: nothing moves, and the note
        // says there is no definition to go to.
        Form1->showStatusNote(QString());
        PutCaret(Form1->SynEdit1, 22, "marchloop1");
        const long header = Caret(Form1->SynEdit1);
        QTest::keyClick(Form1->SynEdit1, Qt::Key_F12);
        QCOMPARE(Caret(Form1->SynEdit1), header);
        QCOMPARE(Note(), QString("No definition here: Go to Definition follows the names that "
                                 "actions give (a block, an event, an entity of the map)"));
    }

    // What is on screen counts, even before the pause after typing.
    void definitionOfTextJustTyped() {
        openPair();
        ScriptEditor* editor = Form1->SynEdit2;
        PutCaret(editor, 9, "gate_door", 9);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "trigger officer1 marchloop2");
        // The check that follows typing is still pending at this point. If it had already run, the
        // test would no longer show that F12 reads the current text and not the result of the last
        // check.
        QVERIFY(Form1->problemsView().checkDue());
        QTest::keyClick(editor, Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        QCOMPARE(CaretLine(Form1->SynEdit1), 28);
    }

    void definitionByCtrlClick() {
        openPair(100);
        ScriptEditor* editor = Form1->SynEdit1;
        editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 100UL);
        const long at =
            editor->bytes().indexOf(
                "marchloop2",
                int(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 123UL))) +
            3;
        const QPoint point(
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)),
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)) + 4);
        // The click goes to the viewport because a scroll area receives its mouse events there,
        // and the point is in the viewport's coordinates.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        QCOMPARE(CaretLine(editor), 128);
        QCOMPARE(WordAtCaret(editor), QByteArray("trigger"));
        // A plain click only puts the caret.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(CaretLine(editor), 124);
    }

    void referencesWindow() {
        openPair();
        PutCaret(Form1->SynEdit1, 15, "officer1");
        QTest::keyClick(Form1->SynEdit1, Qt::Key_F12, Qt::ShiftModifier);
        velmo::ReferenceList* window = Navigation().referenceList();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString("References to 'officer1'"));
        QTreeView* list = window->list();
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            rows << window->shownRow(row);
        QCOMPARE(rows, (QStringList{"nav.ai 6 trigger officer1 marchloop1", "nav.ai 15 officer1",
                                    "nav.ai 24 trigger officer1 marchloop2",
                                    "nav.ai 30 trigger officer1 marchloop1",
                                    "nav.ai 31 alertentity officer1",
                                    "nav.script 6 trigger officer1 halt"}));
        // Activating another window takes a turn of the event loop on most platforms, so the focus
        // is waited for here and after each jump back.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);

        // Enter on the last row: into the level script, at the name.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->SynEdit2);
        QCOMPARE(CaretLine(Form1->SynEdit2), 6);
        QCOMPARE(WordAtCaret(Form1->SynEdit2), QByteArray("officer1"));
        // A jump leaves the window open, so the user can go through the rows one after another;
        // Esc is what closes it.
        QVERIFY(window->isVisible());

        // A double click on the second: the block's header.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // A double click: press and release, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QTRY_COMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        QCOMPARE(CaretLine(Form1->SynEdit1), 15);
        QCOMPARE(WordAtCaret(Form1->SynEdit1), QByteArray("officer1"));

        // The double click moved the focus to the main window, so the list is made active again
        // before Esc is sent to it.
        window->activateWindow();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    void referencesNoneOrNoName() {
        openPair();
        // spawn is a word of the script language here and names no block, so there is nothing to
        // look up.
        PutCaret(Form1->SynEdit2, 12, "spawn");
        QTest::keyClick(Form1->SynEdit2, Qt::Key_F12, Qt::ShiftModifier);
        QVERIFY(!Navigation().referenceList()->isVisible());
        // A name only the line itself holds.
        Form1->SynEdit2->loadFileBytes("lone\n{\n}\n");
        // The name is valid, but its own header is the one place that has it. That header is a row
        // when there are other references, as officer1 shows, but alone it does not open the
        // window.
        PutCaret(Form1->SynEdit2, 1, "lone");
        QTest::keyClick(Form1->SynEdit2, Qt::Key_F12, Qt::ShiftModifier);
        QVERIFY(!Navigation().referenceList()->isVisible());
        QCOMPARE(Note(), QString("No references to 'lone'"));
    }

    void goToBlock() {
        openPair(100);
        Form1->SynEdit2->setFocus();
        // The key is pressed in the level script, yet the popup lists the blocks of both scripts.
        QTest::keyClick(Form1->SynEdit2, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        velmo::GoToBlock* popup = Navigation().blockPopup();
        QVERIFY(popup->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), popup->filter());
        QCOMPARE(popup->shownRows().size(), 10);
        // The text before the tab is the block and its event, the text after it the file. Rows of
        // the AI script come before those of the level script, hence nav.ai at 2 and nav.script at
        // 8.
        QCOMPARE(popup->shownRows().at(2), QString("player \u203a trigger gate_open\tnav.ai"));
        QCOMPARE(popup->shownRows().at(8), QString("gate_guard \u203a trigger wake\tnav.script"));

        // The filter ignores case and matches inside a name: LOOP finds marchloop1 and MarchLoop2.
        QTest::keyClicks(popup->filter(), "LOOP");
        QCOMPARE(popup->shownRows(), (QStringList{"officer1 \u203a trigger marchloop1\tnav.ai",
                                                  "officer1 \u203a trigger MarchLoop2\tnav.ai"}));
        QTest::keyClick(popup->filter(), Qt::Key_Down);
        QTest::keyClick(popup->filter(), Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        QCOMPARE(CaretLine(Form1->SynEdit1), 128);
        QVERIFY(LineShown(Form1->SynEdit1, 128));

        // Opened again: the whole list, the filter empty; Esc closes it.
        QTest::keyClick(Form1->SynEdit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->filter()->text(), QString());
        QCOMPARE(popup->shownRows().size(), 10);
        QTest::keyClicks(popup->filter(), "wake");
        QTest::keyClick(popup->filter(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QCOMPARE(CaretLine(Form1->SynEdit1), 128);
    }

    // Without openPair() the scripts have no file names, and the rows name the editor instead. A
    // block has a row of its own, followed by one for each event in it.
    void goToBlockOfAnUntitledPair() {
        Form1->SynEdit1->loadFileBytes("a\n{\n\tspawn\n\t{\n\t}\n}\n");
        Form1->SynEdit2->loadFileBytes("b\n{\n}\n");
        QTest::keyClick(Form1->SynEdit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Navigation().blockPopup()->shownRows(),
                 (QStringList{"a\tAI script", "a \u203a spawn\tAI script", "b\tlevel script"}));
        QTest::keyClick(Navigation().blockPopup()->filter(), Qt::Key_Escape);
    }

    void contextCompletion_data() {
        QTest::addColumn<bool>("level");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<Names>("shown");
        QTest::addColumn<QByteArray>("line"); // after Enter
        // clang-format off
        QTest::newRow("block names")  << false << QByteArray("trigger ") << Names{"player", "officer1", "gate_guard"} << QByteArray("trigger player");
        // Enter replaces the begun name and does not just add to it: Off becomes officer1, with
        // the case of the block's header.
        QTest::newRow("begun name")   << false << QByteArray("trigger Off") << Names{"officer1"} << QByteArray("trigger officer1");
        // After a block's name the list holds that block's events, in the order of the script, and
        // Enter takes the first.
        QTest::newRow("events")       << false << QByteArray("trigger officer1 ") << Names{"marchloop1", "MarchLoop2"} << QByteArray("trigger officer1 marchloop1");
        QTest::newRow("in the level script") << true << QByteArray("trigger gate_guard w") << Names{"wake"} << QByteArray("trigger gate_guard wake");
        // clang-format on
    }
    void contextCompletion() {
        QFETCH(bool, level);
        QFETCH(QByteArray, typed);
        QFETCH(Names, shown);
        QFETCH(QByteArray, line);
        openPair();
        ScriptEditor* editor = level ? Form1->SynEdit2 : Form1->SynEdit1;
        // A new action line at the end of the last event's actions.
        const int after = level ? 9 : 31;
        editor->setFocus();
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                              static_cast<unsigned long>(editor->SendScintilla(
                                  QsciScintillaBase::SCI_GETLINEENDPOSITION, after - 1)));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        // Each script has its own list, so the one asked for has to match the editor that got the
        // key.
        velmo::CompletionList* list =
            Navigation().contextCompletion(level ? ScriptKind::Level : ScriptKind::Ai);
        QVERIFY(list->isOpen());
        QCOMPARE(list->shownItems(), shown);
        QTest::keyClick(list->popup(), Qt::Key_Return);
        QVERIFY(!list->isOpen());
        // The new line is indented as the one above, in blanks.
        QCOMPARE(QByteArray::fromStdString(editor->lineList().at(std::size_t(after))).trimmed(),
                 line);
    }

    void contextCompletionOfTheMap() {
        openPair();
        user_.choose(QStringLiteral(VELMO_FIXTURES "/scripts/village.map"));
        Form1->Button1Click();
        // The click may return before the map is read, so its entities are waited for; without
        // them there would be no names to complete.
        QTRY_VERIFY(Form1->mapEntities());
        ScriptEditor* editor = Form1->SynEdit1;
        editor->setFocus();
        // A new action line at the end of the last event's actions.
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                              static_cast<unsigned long>(editor->SendScintilla(
                                  QsciScintillaBase::SCI_GETLINEENDPOSITION, 30)));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "alertentity church_");
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        velmo::CompletionList* list = Navigation().contextCompletion(ScriptKind::Ai);
        QVERIFY(list->isOpen());
        // Checked before the loop, which would pass without testing anything if the list were
        // empty.
        QVERIFY(!list->shownItems().empty());
        for (const std::string& name : list->shownItems())
            QVERIFY2(QByteArray::fromStdString(name).startsWith("church_"), name.c_str());
        QTest::keyClick(list->popup(), Qt::Key_Escape);
    }

    // Nothing to offer: nothing opens and the key is spent; the three lists
    // of the map's names and weapons are as before.
    void contextCompletionLeavesTheOtherLists() {
        openPair();
        ScriptEditor* editor = Form1->SynEdit1;
        editor->setFocus();
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(editor, "wait ");
        // Taken after typing, so the comparison shows that Ctrl+Space put no blank into the text
        // when it had nothing to offer.
        const QByteArray before = editor->bytes();
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!Navigation().contextCompletion(ScriptKind::Ai)->isOpen());
        QCOMPARE(editor->bytes(), before);
        // A "." and a pause open the weapons, never the context list.
        QTest::keyClick(editor, '.');
        // The running timer is looked at right after the key, without waiting for the pause: it
        // tells which list the "." is going to open.
        QVERIFY(Form1->weapons->isTimerActive());
        QVERIFY(!Navigation().contextCompletion(ScriptKind::Ai)->isTimerActive());
        // Removes the "." so that the name typed next stands alone after the blank.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, "weapon_k");
        QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Form1->weapons->isOpen());
        QCOMPARE(Form1->weapons->shownItems(), (Names{"weapon_knife"}));
        QTest::keyClick(Form1->weapons->popup(), Qt::Key_Escape);
    }
};

// Makes the application object and runs the slots. The class has Q_OBJECT in a .cpp file, so the
// moc output has to be included after it, or its meta-object would be missing when linking.
QTEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
