/*
 * Drives the windows from New Script to a saved script pair: the wizard Form3 takes a map, the
 * loading dialog Form4 scans it and may generate a skeleton, and OK passes the names to Form1 and
 * saves both files. `user_` plays the person at the screen, giving the file to choose and the
 * answer about replacing, and gathering the errors, questions and dialog titles. The forms and
 * values such as ScriptFileName are globals, so windows and folder are set up afresh around each
 * test. Most checks stand on either side of the click on OK, because the editors and completion
 * lists change before it and the files and menus only at it.
 */
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Question.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Names = std::vector<std::string>;

namespace {

using velmo::test::MenuTree;
using velmo::test::ReadAll;
using velmo::test::WriteAll;

// The skeleton of the small fixture map, for the author "Tester".
const char* const kSmallSkeleton = "//\r\n"
                                   "// Ai Script Level\r\n"
                                   "// level1.map\r\n"
                                   "// Last Edited By: Tester\r\n"
                                   "//\r\n"
                                   "\r\n"
                                   "player\r\n"
                                   "{\r\n"
                                   "\tspawn\r\n"
                                   "\t{\r\n"
                                   "\t\r\n"
                                   "\t}\r\n"
                                   "\t\r\n"
                                   "\tplayerstart\r\n"
                                   "\t{\r\n"
                                   "\t\r\n"
                                   "\t}\r\n"
                                   "\t\r\n"
                                   "\ttrigger alarm\r\n"
                                   "\t{\r\n"
                                   "\t\r\n"
                                   "\t}\r\n"
                                   "\t\r\n"
                                   "\ttrigger door_b\r\n"
                                   "\t{\r\n"
                                   "\t\r\n"
                                   "\t}\r\n"
                                   "\t\r\n"
                                   "}\r\n"
                                   "\r\n"
                                   "american1\r\n{\r\n\tattributes\r\n\t{\r\n\t\r\n\t}"
                                   "\r\n\t\r\n\tspawn\r\n\t{\r\n\t\r\n\t}\r\n\t\r\n}\r\n\r\n"
                                   "Helga\r\n{\r\n\tattributes\r\n\t{\r\n\t\r\n\t}"
                                   "\r\n\t\r\n\tspawn\r\n\t{\r\n\t\r\n\t}\r\n\t\r\n}\r\n\r\n"
                                   "soldier2\r\n{\r\n\tattributes\r\n\t{\r\n\t\r\n\t}"
                                   "\r\n\t\r\n\tspawn\r\n\t{\r\n\t\r\n\t}\r\n\t\r\n}\r\n";

} // namespace

class NewRoadTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    void copyFixture(const QString& fixture, const QString& name) {
        // QFile::copy does not overwrite, so a file of that name has to go first.
        QFile::remove(path(name));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/maps/") + fixture, path(name)));
    }

    // New Script through the wizard up to the loading dialog's finished scan.
    void runToOk(const QString& map, bool generate) {
        Form1->RzButton3Click();
        QVERIFY(Form3->isVisible());
        Form3->RzButton1->click();
        // The answer must be in place before Button1 is clicked, since that click asks for the map
        // file.
        user_.choose(map);
        Form3->Button1->click();
        Form3->Button2->click();
        Form3->CheckBox3->setChecked(generate);
        Form3->Button3->click();
        // The dialog appears and finishes its work from the event loop, so both states are waited
        // for. An enabled OK button marks the end of the scan.
        QTRY_VERIFY(Form4->isVisible());
        QTRY_VERIFY(Form4->Button1->isEnabled());
    }

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        // Must stay the author name written in kSmallSkeleton, or the comparisons with it fail.
        AuthorName = "Tester";
        // Short pauses here and in Timer1 keep each run through the dialog quick.
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
        copyFixture("small.map", "level1.map");
    }
    void cleanup() {
        user_.closeWindows();
        // Takes the folder itself away with its content, including directories that some tests put
        // in the place of a file, so it is made again for the next test.
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void dialog() {
        QCOMPARE(Form4->windowTitle(), QString("Velmo Script Editor"));
        QCOMPARE(Form4->size(), QSize(265, 147));
        // The frame offers no close button; dialogCannotBeClosedOtherwise covers Escape and
        // close().
        QVERIFY(!(Form4->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(Form4->Label1->text(), QString("Loading of the list of triggers..."));
        QCOMPARE(Form4->Label2->text(), QString("Loading of the list of ai..."));
        QCOMPARE(Form4->Label3->text(), QString("Script generation..."));
        QCOMPARE(Form4->Button1->geometry(), QRect(95, 115, 75, 25));
        QCOMPARE(Form4->ProgressBar1->geometry(), QRect(13, 92, 239, 17));
    }

    void generateTicked() {
        // Both editors start with text, so the checks below can tell that generation replaced the
        // left one and emptied the right one.
        Form1->SynEdit1->replaceSelectionText("old left");
        Form1->SynEdit2->replaceSelectionText("old right");
        // Clears the mark left by the typing, so that ScriptModified below speaks only for what
        // the road itself does.
        Form1->setScriptModified(false);
        runToOk(path("level1.map"), true);
        QCOMPARE(Form4->CheckBox1->checkState(), Qt::Checked);
        QCOMPARE(Form4->CheckBox2->checkState(), Qt::Checked);
        QCOMPARE(Form4->CheckBox3->checkState(), Qt::Checked);
        QVERIFY(Form4->CheckBox3->isVisible());
        QVERIFY(!Form4->ProgressBar1->isVisible());
        // Five matches the two triggers and three ai names of the small map.
        QCOMPARE(Form4->ProgressBar1->maximum(), 5);
        QCOMPARE(Form4->ProgressBar1->value(), 5);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray(kSmallSkeleton));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
        // The old text cannot be brought back by Undo once the skeleton is in.
        QVERIFY(!Form1->SynEdit1->isUndoAvailable());
        // Sorted by generation; reaching the main window only at OK.
        QCOMPARE(Form4->ListBox1, (Names{"alarm", "door_b"}));
        // Helga stands between the lower-case names because the sort ignores case; a plain byte
        // order would put it first.
        QCOMPARE(Form4->ListBox2, (Names{"american1", "Helga", "soldier2"}));
        // The completion lists get the names right after the scan, sorted
        // because a skeleton was generated.
        QCOMPARE(Form1->triggers->items(), (Names{"alarm", "door_b"}));
        QCOMPARE(Form1->ai->items(), (Names{"american1", "Helga", "soldier2"}));
        QVERIFY(!ScriptModified);

        Form4->Button1->click();
        QVERIFY(!Form4->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(ReadAll(path("level1.ai")), QByteArray(kSmallSkeleton));
        // ReadAll gives "<missing>" for a file that is not there, so an empty result shows that
        // the empty right side was written as a file too.
        QCOMPARE(ReadAll(path("level1.script")), QByteArray());
        QCOMPARE(ScriptFileName, path("level1.ai"));
        QCOMPARE(Form1->RzStatusPane1->text(), path("level1.ai"));
        QCOMPARE(Form1->RzStatusPane2->text(), QString());
        QCOMPARE(Form1->ListBox1, (Names{"alarm", "door_b"}));
        QCOMPARE(Form1->ListBox2, (Names{"american1", "Helga", "soldier2"}));
        // Two leading spaces mark an entry below its heading; the two trailing spaces belong to
        // the heading's own caption.
        QCOMPARE(MenuTree(Form1->PopupMenu1),
                 (QStringList{"Ai_Trigger  ", "  alarm", "  door_b", "alertentity  ", "  american1",
                              "  Helga", "  soldier2"}));
        // The wizard is emptied for the next New, while MapFileName keeps the map just used.
        QCOMPARE(Form3->Edit1->text(), QString());
        QCOMPARE(Form3->OpenDialog1->fileName, QString());
        QCOMPARE(MapFileName, path("level1.map"));
        QVERIFY(user_.errors.isEmpty());
        QVERIFY(user_.questions.isEmpty());
    }

    // Without generation the texts in the editors stay and are saved under the new map's name.
    void generateUnticked() {
        Form1->SynEdit1->replaceSelectionText("old left");
        Form1->SynEdit2->replaceSelectionText("old right");
        Form1->setScriptModified(false);
        runToOk(path("level1.map"), false);
        QVERIFY(!Form4->CheckBox3->isVisible());
        QVERIFY(!Form4->Label3->isVisible());
        QVERIFY(!Form4->ProgressBar1->isVisible());
        // Without generation the lists keep the scan's order until OK.
        QCOMPARE(Form4->ListBox1, (Names{"door_b", "alarm"}));
        QCOMPARE(Form1->triggers->items(), (Names{"door_b", "alarm"}));
        // Helga comes last here, unlike in the sorted list of generateTicked, so this really is
        // the unsorted order.
        QCOMPARE(Form1->ai->items(), (Names{"american1", "soldier2", "Helga"}));
        Form4->Button1->click();
        QCOMPARE(ReadAll(path("level1.ai")), QByteArray("old left"));
        QCOMPARE(ReadAll(path("level1.script")), QByteArray("old right"));
        // OK sorts the names even when no skeleton was made.
        QCOMPARE(Form1->ListBox1, (Names{"alarm", "door_b"}));
        QCOMPARE(ScriptFileName, path("level1.ai"));
    }

    void mapWithoutNamesStillEnablesOk() {
        // The map's name has no extension, so ".ai" and ".script" are added to the whole name.
        copyFixture("empty_of_names.map", "bare");
        runToOk(path("bare"), true);
        // A skeleton without names has five title lines, an empty line, "player" and its brace,
        // two blocks of five lines, the closing brace and a last empty line: 5 + 1 + 2 + 10 + 1 +
        // 1 = 20.
        QCOMPARE(Form1->SynEdit1->lineList().size(), std::size_t(20));
        Form4->Button1->click();
        // Both headings are in the menu even with nothing below them.
        QCOMPARE(MenuTree(Form1->PopupMenu1), (QStringList{"Ai_Trigger  ", "alertentity  "}));
        QVERIFY(QFile::exists(path("bare.ai")));
        QCOMPARE(ReadAll(path("bare.script")), QByteArray());
    }

    void existingFilesAreNotReplacedUnasked_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void existingFilesAreNotReplacedUnasked() {
        QFETCH(bool, replace);
        user_.replace = replace;
        QFile old(path("level1.ai"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Only the ".ai" file exists, so the one question must name it and leave out the ".script"
        // file.
        old.write("someone's work");
        old.close();
        // An earlier name is set so that both outcomes show a change: the new name after yes, an
        // empty one after no.
        ScriptFileName = path("before.ai");
        runToOk(path("level1.map"), true);
        Form4->Button1->click();
        QCOMPARE(user_.questions.size(), 1);
        QVERIFY(user_.questions[0].contains(path("level1.ai")));
        QVERIFY(!user_.questions[0].contains(path("level1.script")));
        QVERIFY(Form1->isVisible());
        // The names and menus reach the main window whichever answer was given.
        QCOMPARE(Form1->ListBox1, (Names{"alarm", "door_b"}));
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
        if (replace) {
            QCOMPARE(ReadAll(path("level1.ai")), QByteArray(kSmallSkeleton));
            QCOMPARE(ScriptFileName, path("level1.ai"));
        } else {
            QCOMPARE(ReadAll(path("level1.ai")), QByteArray("someone's work"));
            // A no holds for the whole pair: the ".script" file is not written either, although
            // nothing stood in its way.
            QCOMPARE(ReadAll(path("level1.script")), QByteArray("<missing>"));
            // After a no the text stays in the editor, without a name and marked as modified, just
            // as after a failed save.
            QVERIFY(ScriptFileName.isEmpty());
            QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
            QVERIFY(ScriptModified);
            QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
            QCOMPARE(Form1->SynEdit1->bytes(), QByteArray(kSmallSkeleton));
        }
    }

    void mapGoneBeforeTheScan() {
        // Puts one known name into one menu; a rebuild of the menus would show up as a second
        // heading or a lost "kept".
        Form1->ListBox1 = {"kept"};
        Form1->aitrigger();
        Form1->SynEdit1->replaceSelectionText("left");
        Form1->setScriptModified(false);
        // The steps are written out because runToOk waits for the loading dialog to finish, which
        // does not happen here.
        Form1->RzButton3Click();
        Form3->RzButton1->click();
        user_.choose(path("level1.map"));
        Form3->Button1->click();
        Form3->Button2->click();
        // The map has to vanish after the wizard has taken it and before Button3 starts the scan.
        QFile::remove(path("level1.map"));
        Form3->Button3->click();
        // The error comes from the event loop, so it is waited for before its text is compared.
        QTRY_VERIFY(!user_.errors.isEmpty());
        QCOMPARE(user_.errors, QStringList{"Cannot open file \"" + path("level1.map") +
                                           "\". No such file or directory."});
        QTRY_VERIFY(Form1->isVisible());
        QVERIFY(!Form4->isVisible());
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
        QVERIFY(!ScriptModified);
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(MenuTree(Form1->PopupMenu1), (QStringList{"Ai_Trigger  ", "  kept"}));
        // The map is gone and neither file of a pair was made, so the folder is empty.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{});
    }

    // A failed save at OK writes nothing and leaves the pair without a name
    // and modified: no later Save can put the new text over another pair.
    void failedSaveAtOk() {
        // A directory with the name of the ".script" file makes creating that file fail.
        QDir(folder_.path()).mkdir("level1.script");
        ScriptFileName = path("before.ai");
        Form1->RzStatusPane1->setText(ScriptFileName);
        runToOk(path("level1.map"), true);
        Form4->Button1->click();
        QCOMPARE(user_.errors, QStringList{"Cannot create file \"" + path("level1.script") +
                                           "\". Is a directory."});
        // The ".ai" file could have been written but is not there, so the pair is saved whole or
        // not at all.
        QCOMPARE(ReadAll(path("level1.ai")), QByteArray("<missing>"));
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QVERIFY(ScriptModified);
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray(kSmallSkeleton));
    }

    // The road a user takes: a pair open, New on a map whose ".ai" cannot be
    // written, then Save. Save asks for a name; the old pair stays as it was.
    void failedSaveAtOkNeverReachesThePairBefore() {
        QVERIFY(WriteAll(path("old.ai"), "old ai\r\n"));
        QVERIFY(WriteAll(path("old.script"), "old script\r\n"));
        user_.choose(path("old.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, path("old.ai"));
        // This time the ".ai" name is the one taken by a directory, the other half of the case in
        // failedSaveAtOk.
        QVERIFY(QDir(folder_.path()).mkdir("level1.ai"));
        runToOk(path("level1.map"), true);
        Form4->Button1->click();
        QCOMPARE(user_.errors,
                 QStringList{"Cannot create file \"" + path("level1.ai") + "\". Is a directory."});
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
        // No file is given, which cancels the coming dialog; it has to be set before the Save
        // click that opens it.
        user_.choose(std::nullopt);
        Form1->RzButton2Click();
        // The dialog's title shows that Save asked for a name instead of writing to old.ai.
        QCOMPARE(user_.dialogTitles.last(), QString("Save Script"));
        QCOMPARE(ReadAll(path("old.ai")), QByteArray("old ai\r\n"));
        QCOMPARE(ReadAll(path("old.script")), QByteArray("old script\r\n"));
        QCOMPARE(ReadAll(path("level1.script")), QByteArray("<missing>"));
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray(kSmallSkeleton));
    }

    void secondNewStartsAgain() {
        runToOk(path("level1.map"), true);
        Form4->Button1->click();
        QFile second(path("level2.map"));
        QVERIFY(second.open(QIODevice::WriteOnly));
        // One trigger and no ai name, so anything left from the first map would show in the lists,
        // the menu or the line count.
        second.write("{\n\"target\" \"exit\"\n\"classname\" \"ai_trigger\"\n}\n");
        second.close();
        Form1->RzButton3Click();
        Form3->RzButton1->click();
        user_.choose(path("level2.map"));
        Form3->Button1->click();
        Form3->Button2->click();
        // Holds the dialog long enough to be seen before its work is done; at the usual 10 ms the
        // boxes could be ticked before the checks below. runToOk is not used because it returns
        // only when OK is enabled.
        Form4->Timer1->setInterval(1000);
        Form3->Button3->click();
        QTRY_VERIFY(Form4->isVisible());
        QCOMPARE(Form4->CheckBox1->checkState(), Qt::Unchecked);
        QVERIFY(!Form4->Button1->isEnabled());
        QTRY_VERIFY(Form4->Button1->isEnabled());
        Form4->Button1->click();
        QCOMPARE(Form1->ListBox1, (Names{"exit"}));
        QVERIFY(Form1->ListBox2.empty());
        QCOMPARE(MenuTree(Form1->PopupMenu1),
                 (QStringList{"Ai_Trigger  ", "  exit", "alertentity  "}));
        // The 20 lines of a skeleton without names and five for the block of the one trigger.
        QCOMPARE(Form1->SynEdit1->lineList().size(), std::size_t(25));
        QCOMPARE(ScriptFileName, path("level2.ai"));
    }

    void dialogCannotBeClosedOtherwise() {
        runToOk(path("level1.map"), false);
        // Escape would dismiss an ordinary QDialog, so the dialog must refuse it as well as
        // close().
        QTest::keyClick(Form4, Qt::Key_Escape);
        QVERIFY(Form4->isVisible());
        Form4->close();
        QVERIFY(Form4->isVisible());
        // Leaves through OK, so the dialog is not still open when cleanup closes the windows.
        Form4->Button1->click();
    }
};

QTEST_MAIN(NewRoadTest)
#include "NewRoadTest.moc"
