/*
 * Runs Open Map in the main window and checks what it leaves behind: the two name lists, the popup
 * menu made from them, the completion lists, the status text and the entity index. The results
 * come in stages. The lists and the menu's two heads are there when the command returns, while the
 * menu's entries and the entity index follow on later turns of the event loop, so the tests wait
 * for those. Other tests fill ListBox1 and ListBox2 by hand and call aitrigger() and then ais(),
 * which checks the menu and its insertions without a map.
 */
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "scan/MapLines.h"
#include "tests/support/Windows.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Names = std::vector<std::string>;
// Lets a QVariant hold the vector, which is how QTest stores the cells of a data table. The macro
// has to stand outside every namespace.
Q_DECLARE_METATYPE(Names)

namespace {

// The fixture folder is a string literal set by the build, joined to "/maps/" by the compiler.
QString Fixture(const QString& name) {
    return QStringLiteral(VELMO_FIXTURES "/maps/") + name;
}

using velmo::test::MenuTree;

// Head 0 is the trigger menu and head 1 the alertentity menu. The entry must already have been
// made, since at() does not allow an index past the end.
QAction* Entry(int head, int index) {
    return Form1->PopupMenu1->actions().at(head)->menu()->actions().at(index);
}

} // namespace

// Each test starts with new windows. `user_` stands in for the person at the dialogs: it gives the
// path chosen and keeps the error messages and dialog titles for the test to look at.
class OpenMapTest : public QObject {
    Q_OBJECT

    velmo::test::User user_;

    // The answer has to be set before the command asks for it. The scan is over when this returns,
    // but the menu's entries and the entity index may still be on their way.
    void openMap(const QString& path) {
        user_.choose(path);
        Form1->Button1Click();
    }

private slots:
    void init() { QVERIFY(user_.openWindows()); }
    void cleanup() { user_.closeWindows(); }

    void openMapFillsTheListsAndTheMenu() {
        Form1->SynEdit1->replaceSelectionText("left");
        // Typing set the flag. It is cleared so that the checks further down can tell whether Open
        // Map itself changes the script or its state.
        Form1->setScriptModified(false);
        openMap(Fixture("small.map"));
        QCOMPARE(Form1->ListBox1, (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->ListBox2, (Names{"american1", "soldier2", "Helga"}));
        // The heads stand when the command ends; the entries follow on the
        // next turns of the event loop.
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
        QTRY_VERIFY(Form1->contextMenuFilled());
        // Entries are indented by two blanks under their head, in the order of the two lists.
        QCOMPARE(MenuTree(Form1->PopupMenu1),
                 (QStringList{"Ai_Trigger  ", "  door_b", "  alarm", "alertentity  ", "  american1",
                              "  soldier2", "  Helga"}));
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QCOMPARE(Form1->triggers->items(), (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->ai->items(), (Names{"american1", "soldier2", "Helga"}));
        // The pair is not touched.
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
        QVERIFY(!ScriptModified);
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QVERIFY(user_.errors.isEmpty());
        // The map's entity index is kept beside the lists once it is read.
        QTRY_VERIFY(Form1->mapEntities());
        QVERIFY(!Form1->mapEntitiesComing());
        // The index is more than the lists: it holds 8 entities here, while the two lists together
        // have 5 names.
        QCOMPARE(Form1->mapEntities()->size(), std::size_t(8));
        QVERIFY(Form1->mapEntities()->Has(velmo::EntityIndex::Key::Targetname, "T_ALARM"));
    }

    // The entity index is read after the lines and comes on a later turn of
    // the event loop: a pair opened, or another map, before it comes leaves
    // no entities of the earlier map behind.
    void entitiesOfAMapLeftBehindAreDropped_data() {
        QTest::addColumn<bool>("anotherMap");
        QTest::newRow("a pair opened") << false;
        QTest::newRow("another map") << true;
    }
    void entitiesOfAMapLeftBehindAreDropped() {
        QFETCH(bool, anotherMap);
        QTemporaryDir folder;
        // A map big enough that its index is usually still being read when
        // Open Map ends.
        const QString big = folder.filePath("big.map");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 44 bytes, so the 200000 copies written below make a file of 8.8 million bytes.
        const QByteArray entity = "{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"far\"\n}\n";
        for (int i = 0; i < 200000; ++i)
            file.write(entity);
        // Writes out what is still buffered, so that the command finds the whole map.
        file.close();
        // Whether the index is still being read depends on timing, so one round could miss the
        // case; five make it likely to be met.
        for (int round = 0; round < 5; ++round) {
            openMap(big);
            if (anotherMap) {
                openMap(Fixture("small.map"));
                QTRY_VERIFY(Form1->mapEntities());
                // Time for a late index of the big map to arrive. If it were taken, the size would
                // be 200000 and not 8.
                QTest::qWait(50);
                QCOMPARE(Form1->mapEntities()->size(), std::size_t(8));
            } else {
                // Called directly, in place of opening a pair, so that no script files are needed.
                Form1->emptyNameCompletions();
                QTest::qWait(50);
                QVERIFY(!Form1->mapEntities());
            }
            // A dropped index must not leave the window waiting for it.
            QVERIFY(!Form1->mapEntitiesComing());
        }
        QVERIFY(user_.errors.isEmpty());
    }

    // Open Map on a path given, without the dialog: the same command.
    void openMapOnAGivenPath() {
        Form1->openMapNamed(Fixture("small.map"));
        // No title was recorded, so no dialog was shown.
        QVERIFY(user_.dialogTitles.isEmpty());
        QCOMPARE(Form1->ListBox1, (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QTRY_VERIFY(Form1->contextMenuFilled());
        // Two heads, two triggers and three soldiers' names.
        QCOMPARE(MenuTree(Form1->PopupMenu1).size(), 7);
        QVERIFY(Form1->Button1->isEnabled());
    }

    // The second run starts while the first one's entries are still to be
    // made.
    void openMapTwiceDoublesNothing() {
        openMap(Fixture("small.map"));
        // The entries still to come from the first run must be given up, or the names would stand
        // twice in the new menu.
        openMap(Fixture("small.map"));
        QCOMPARE(Form1->ListBox1, (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
        QTRY_VERIFY(Form1->contextMenuFilled());
        QCOMPARE(MenuTree(Form1->PopupMenu1).size(), 7);
        openMap(Fixture("empty_of_names.map"));
        // A map without names still gets both heads. There are no entries to wait for, so the menu
        // is compared at once.
        QCOMPARE(MenuTree(Form1->PopupMenu1), (QStringList{"Ai_Trigger  ", "alertentity  "}));
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->ListBox2.empty());
    }

    // A submenu opened before its entries are all made gets the rest at once.
    void aSubmenuOpenedEarlyIsComplete() {
        openMap(Fixture("small.map"));
        QMenu* triggerMenu = Form1->PopupMenu1->actions().at(0)->menu();
        // The signal Qt sends just before a menu is shown, given here by hand so that no menu
        // really opens.
        emit triggerMenu->aboutToShow();
        QCOMPARE(triggerMenu->actions().size(), 2);
        // Only the submenu opened is completed early; the other one still gets its entries from
        // the event loop.
        QCOMPARE(Form1->PopupMenu1->actions().at(1)->menu()->actions().size(), 0);
        QTRY_VERIFY(Form1->contextMenuFilled());
        QCOMPARE(Form1->PopupMenu1->actions().at(1)->menu()->actions().size(), 3);
    }

    void cancelChangesNothing() {
        openMap(Fixture("small.map"));
        // No path means that the dialog was cancelled.
        user_.choose(std::nullopt);
        Form1->Button1Click();
        QCOMPARE(Form1->ListBox1, (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
    }

    void unreadableMapAfterAGoodOne() {
        openMap(Fixture("small.map"));
        const QString missing = Fixture("missing.map");
        openMap(missing);
        QCOMPARE(user_.errors,
                 QStringList{"Cannot open file \"" + missing + "\". No such file or directory."});
        // Even the heads are gone, unlike after a map that was read but holds no names.
        QVERIFY(Form1->PopupMenu1->actions().isEmpty());
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->ListBox2.empty());
        QVERIFY(Form1->Memo1.empty());
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        // The completion lists keep the earlier map's names.
        QCOMPARE(Form1->triggers->items(), (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->ai->items(), (Names{"american1", "soldier2", "Helga"}));
        // The command turns its button off while it runs, and has to turn it on again on the way
        // out of a failure too.
        QVERIFY(Form1->Button1->isEnabled());
    }

    // The map is cut short by another program after it was mapped: the
    // command fails as on a map that cannot be read, the status as before.
    void aMapThatShrinksWhileItIsRead() {
        // Gives the completion lists names to keep, so that the check after the failure has
        // something to compare.
        openMap(Fixture("small.map"));
        QTemporaryDir folder;
        const QString path = folder.filePath("shrinking.map");
        QByteArray map;
        // At least 4 MiB, far more than the 100 bytes left after the cut, so that most of the
        // mapped file loses its content.
        while (map.size() < 4 * 1024 * 1024)
            map += "{\n\"target\" \"t\"\n\"classname\" \"ai_trigger\"\n}\n";
        QVERIFY(velmo::test::WriteAll(path, map));
        // Called by the map reader once the file is mapped; cutting the file here makes the later
        // reads fall behind its new end.
        velmo::SetMapReadSeam([&](std::string_view) { QFile::resize(path, 100); });
        openMap(path);
        // Taken back before the first check: a failing check leaves the function, and the seam
        // would stay set for the tests after it with a reference to a path that is gone.
        velmo::SetMapReadSeam({});
        QCOMPARE(user_.errors,
                 QStringList{"Cannot open file \"" + path + "\". Input/output error."});
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QVERIFY(Form1->PopupMenu1->actions().isEmpty());
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->Memo1.empty());
        // The completion lists keep the earlier map's names, but its entity index is not kept.
        QVERIFY(!Form1->mapEntities());
        QCOMPARE(Form1->triggers->items(), (Names{"door_b", "alarm"}));
        QVERIFY(Form1->Button1->isEnabled());
    }

    // While the scan runs the window keeps answering, shows its progress,
    // and the commands that would change the same lists are off.
    void progressAndCommandsDuringTheScan() {
        QStringList texts;
        bool commandsOff = true;
        QTimer watcher;
        // An interval of 0 fires on every turn of the event loop. The texts can be seen only
        // because the command lets the loop run while it scans.
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            const QString text = Form1->RzStatusPane3->text();
            if (texts.isEmpty() || texts.back() != text)
                texts << text;
            // Once false, the flag stays false, so a single turn with a command left on fails the
            // test. RzButton2 is the one that has to stay on.
            if (text.startsWith("Loading"))
                commandsOff = commandsOff && !Form1->Button1->isEnabled() &&
                              !Form1->RzButton3->isEnabled() && !Form1->RzButton1->isEnabled() &&
                              !Form1->New1->isEnabled() && !Form1->Open1->isEnabled() &&
                              Form1->RzButton2->isEnabled();
        });
        watcher.start();
        openMap(Fixture("small.map"));
        watcher.stop();
        // Also shows that the watcher ran during the scan; otherwise commandsOff would still be
        // true without a single look at the buttons.
        QVERIFY(texts.contains("Loading of the list of triggers..."));
        QVERIFY(texts.contains("Loading of the list of ai's..."));
        QVERIFY(texts.indexOf("Loading of the list of triggers...") <
                texts.indexOf("Loading of the list of ai's..."));
        QVERIFY(commandsOff);
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QVERIFY(Form1->Button1->isEnabled());
        QVERIFY(Form1->New1->isEnabled());
    }

    // Names go into the menu as they are, in list order. Only an exact repeat is left out, and the
    // first one keeps its place: soldier1, soldier2, soldier1, soldier3 gives three entries.
    void submenus_data() {
        QTest::addColumn<Names>("names");
        QTest::addColumn<QStringList>("entries");
        // clang-format off
        QTest::newRow("in list order")        << Names{"alarm1", "gate_2", "Door"} << QStringList{"alarm1", "gate_2", "Door"};
        QTest::newRow("exact repeats once")   << Names{"soldier1", "soldier2", "soldier1", "soldier3"} << QStringList{"soldier1", "soldier2", "soldier3"};
        QTest::newRow("case differs: both")   << Names{"Guard", "guard", "exit"} << QStringList{"Guard", "guard", "exit"};
        QTest::newRow("not identifiers")      << Names{"door-1", "2nd_door", "exit"} << QStringList{"door-1", "2nd_door", "exit"};
        QTest::newRow("empty name")           << Names{"", "exit"} << QStringList{"", "exit"};
        // Qt takes a single "&" in a menu text as the mark of a shortcut letter, so it is doubled
        // to be shown.
        QTest::newRow("ampersand shown")      << Names{"a&b"} << QStringList{"a&&b"};
        QTest::newRow("none")                 << Names{} << QStringList{};
        // clang-format on
    }
    void submenus() {
        QFETCH(Names, names);
        QFETCH(QStringList, entries);
        Form1->ListBox1 = names;
        Form1->ListBox2 = names;
        // The call order sets the order of the heads. Called directly, both make all their entries
        // before they return, so nothing is waited for here.
        Form1->aitrigger();
        Form1->ais();
        QStringList expected{"Ai_Trigger  "};
        for (const QString& e : entries)
            expected << "  " + e;
        expected << "alertentity  ";
        for (const QString& e : entries)
            expected << "  " + e;
        QCOMPARE(MenuTree(Form1->PopupMenu1), expected);
    }

    // Lines and columns count from 0, and columns are those on screen: in the "alertentity" row,
    // column 8 is just behind the one tab.
    void insertions_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("selectTo"); // column; -1 for no selection
        QTest::addColumn<int>("head");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("trigger on an empty line")     << QByteArray("") << 0 << 0 << -1 << 0 << QByteArray("trigger gate_2 { }");
        QTest::newRow("trigger after text")           << QByteArray("abc ") << 0 << 4 << -1 << 0 << QByteArray("abc trigger gate_2 { }");
        // The line has one column and the caret stands at 4, so three blanks are filled in before
        // the text.
        QTest::newRow("trigger beyond the line end")  << QByteArray("x") << 0 << 4 << -1 << 0 << QByteArray("x   trigger gate_2 { }");
        // Columns 3 to 5 hold "cd", which the insertion replaces.
        QTest::newRow("trigger over a selection")     << QByteArray("ab cd ef") << 0 << 3 << 5 << 0 << QByteArray("ab trigger gate_2 { } ef");
        QTest::newRow("alertentity")                  << QByteArray("\t") << 0 << 8 << -1 << 1 << QByteArray("\talertentity gate_2");
        QTest::newRow("alertentity over a selection") << QByteArray("wait 5") << 0 << 0 << 4 << 1 << QByteArray("alertentity gate_2 5");
        // clang-format on
    }
    void insertions() {
        QFETCH(QByteArray, before);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, selectTo);
        QFETCH(int, head);
        QFETCH(QByteArray, after);
        Form1->ListBox1 = {"alarm1", "gate_2"};
        Form1->ListBox2 = {"gate_2"};
        Form1->aitrigger();
        Form1->ais();
        // Appending does not move the caret or select anything; the two calls below put the caret
        // where the row wants it.
        Form1->SynEdit1->SendScintilla(QsciScintilla::SCI_APPENDTEXT,
                                       static_cast<uintptr_t>(before.size()), before.constData());
        // Cleared after the text is in, so that the flag checked at the end comes from the
        // insertion.
        Form1->setScriptModified(false);
        Form1->SynEdit1->setCaret(line, column);
        if (selectTo >= 0)
            Form1->SynEdit1->setSelection(line, column, line, selectTo);
        // "gate_2" is the second name in the trigger list but the first in the other, hence the
        // two indexes.
        Entry(head, head == 0 ? 1 : 0)->trigger();
        QCOMPARE(Form1->SynEdit1->bytes(), after);
        QVERIFY(ScriptModified);
        QVERIFY(!Form1->SynEdit1->hasSelectedText());
    }

    void emptyNameInserts() {
        Form1->ListBox1 = {""};
        Form1->ListBox2 = {""};
        Form1->aitrigger();
        Form1->ais();
        Entry(0, 0)->trigger();
        QTest::keyClick(Form1->SynEdit1, Qt::Key_Return);
        Entry(1, 0)->trigger();
        // The two blanks after "trigger" are those on either side of the empty name. The second
        // line is expected without a blank at its end.
        QCOMPARE(Form1->SynEdit1->lineList(), (Names{"trigger  { }", "alertentity"}));
    }

    void completionLists() {
        // The weapons are there from the start; the other two lists stay empty until a map is
        // read.
        QCOMPARE(Form1->weapons->items(),
                 (Names{"weapon_mp40", "weapon_fg42", "weapon_knife", "weapon_luger", "weapon_sten",
                        "weapon_thompson", "weapon_colt", "weapon_flamethrower"}));
        QVERIFY(Form1->triggers->items().empty());
        QVERIFY(Form1->ai->items().empty());
        Form1->SynEdit1->setFocus();
        // Before any scan the name lists open nothing; the key is still taken.
        QTest::keyClick(Form1->SynEdit1, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!Form1->triggers->isOpen());
        // The empty text shows that the key was used up and not typed into the script.
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray());
        QTest::keyClicks(Form1->SynEdit1, "weapon_k");
        QTest::keyClick(Form1->SynEdit1, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Form1->weapons->isOpen());
        QCOMPARE(Form1->weapons->shownItems(), Names{"weapon_knife"});
        QTest::keyClick(Form1->weapons->popup(), Qt::Key_Return);
        // Enter replaces the part already typed: "weapon_k" is not left in front of the full name.
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("weapon_knife"));
        QVERIFY(ScriptModified);
        // The level-script editor has no completion lists.
        Form1->SynEdit2->setFocus();
        QTest::keyClick(Form1->SynEdit2, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!Form1->weapons->isOpen());
        openMap(Fixture("small.map"));
        Form1->SynEdit1->setFocus();
        // On a new line there is no begun word before the caret, so the list opens with all its
        // names.
        QTest::keyClick(Form1->SynEdit1, Qt::Key_Return);
        QTest::keyClick(Form1->SynEdit1, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Form1->ai->isOpen());
        QCOMPARE(Form1->ai->shownItems(), (Names{"american1", "soldier2", "Helga"}));
        QTest::keyClick(Form1->ai->popup(), Qt::Key_Escape);
        QVERIFY(!Form1->ai->isOpen());
    }

    void rightClickOpensTheMenuOnlyOnTheLeft() {
        Form1->ListBox1 = {"alarm"};
        Form1->aitrigger();
        // Sent to the viewport, the part of the editor that gets the mouse's events, with the same
        // point used for both editors.
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(50, 20),
                                Form1->SynEdit2->mapToGlobal(QPoint(50, 20)));
        QApplication::sendEvent(Form1->SynEdit2->viewport(), &right);
        QVERIFY(!Form1->PopupMenu1->isVisible());
        QContextMenuEvent left(QContextMenuEvent::Mouse, QPoint(50, 20),
                               Form1->SynEdit1->mapToGlobal(QPoint(50, 20)));
        QApplication::sendEvent(Form1->SynEdit1->viewport(), &left);
        QTRY_VERIFY(Form1->PopupMenu1->isVisible());
        // An open popup menu keeps the mouse and keyboard to itself, so it is closed before the
        // windows go.
        Form1->PopupMenu1->hide();
    }
};

QTEST_MAIN(OpenMapTest)
#include "OpenMapTest.moc"
