/*
 * Drives the main window through opening, saving, closing and replacing a pair of scripts, and
 * compares the result with the files on disk, the two editors, the status panes and the globals
 * `ScriptFileName` and `ScriptModified`. The tests call the window's handlers directly and play
 * the user through `user_` and `AnswerConfirmation`, whose answers are set up before the command
 * that needs them. `init()` and `cleanup()` give every test new windows and a folder holding the
 * same three files. The larger groups are tables, where a `_data` function lists the cases and the
 * function of the same name runs one row.
 */
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

using velmo::test::AnswerConfirmation;
using velmo::test::ReadAll;
using velmo::test::WriteAll;

using Step = std::function<void(const QString& folder)>;

} // namespace

// `addColumn<Step>` and `QFETCH` carry the value through Qt's meta-type system, which this macro
// makes `Step` known to. It specialises a Qt template, so it has to stand at global scope, outside
// the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Step)

class ScriptPairTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Plays the user at the dialogs and keeps what they showed: `dialogTitles`, `questions` and
    // `errors` are read back by the tests, and `replace` is the reply to the overwrite question.
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Sets what a coming file dialog returns; `std::nullopt` cancels it. Several answers may wait
    // at once and are used in the order given, as the last row of `stateTable_data()` needs.
    void answer(std::optional<QString> name) { user_.choose(std::move(name)); }

    // Sends real key events instead of loading bytes, because an edit by the user is what has to
    // set the modified state. The text goes in at the caret, so typing "left" and later "2" leaves
    // "left2".
    void type(ScriptEditor* editor, const QString& text) {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // Runs Save Script, Save as, or New with "Yes" in the confirmation and
    // then the `more` buttons there.
    void runSaveCommand(const QString& command, const QStringList& more = {}) {
        if (command == "Save Script") {
            Form1->RzButton2Click();
        } else if (command == "Save as") {
            Form1->Saveas1Click();
        } else {
            // The confirmation appears when there are unsaved changes, so callers type something
            // first. `more` is for a dialog that stays open after "Yes": a declined overwrite
            // question needs a further "Cancel" to end it.
            AnswerConfirmation(QStringList{"Yes"} + more);
            Form1->RzButton3Click();
        }
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        QVERIFY(user_.openWindows());
        // The contents differ in their line ends, CRLF, LF and none, so a byte comparison shows
        // whether loading or saving converted them.
        WriteAll(path("one.ai"), "ai one\r\n");
        WriteAll(path("one.script"), "script one\n");
        WriteAll(path("two.ai"), "ai two");
    }
    void cleanup() {
        user_.closeWindows();
        // `folder_` lives as long as the test object, so it is emptied and made again at the same
        // path after each test. Tests that expect a file to be missing, or compare the whole file
        // list, depend on starting without the files of the test before.
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Every event of the pair and what it leaves: the file name, the
    // modified state and the two panes that show them.
    void stateTable_data() {
        // Qt Test calls this function before `init()` has opened windows for the rows, so a row
        // can't act on them here. It stores its actions as a `Step`, which reads `Form1` when
        // `stateTable()` runs it.
        QTest::addColumn<Step>("event");
        QTest::addColumn<QString>("name"); // "%1" stands for the folder
        QTest::addColumn<bool>("modified");
        auto* t = this;
        // clang-format off
        QTest::newRow("an edit on the left") << Step([t](const QString&) { t->type(Form1->SynEdit1, "x"); }) << "" << true;
        QTest::newRow("an edit on the right") << Step([t](const QString&) { t->type(Form1->SynEdit2, "x"); }) << "" << true;
        QTest::newRow("open, .ai loaded") << Step([t](const QString& f) { t->answer(f + "/one.ai"); Form1->RzButton1Click(); }) << "%1/one.ai" << false;
        QTest::newRow("open, typed without extension") << Step([t](const QString& f) { t->answer(f + "/one"); Form1->Open1Click(); }) << "%1/one.ai" << false;
        // The failed Open has to leave the earlier pair in place: one.ai is open and edited, "No"
        // lets the second Open go on to its dialog, and none.ai doesn't exist. The name stays
        // one.ai and the edit stays unsaved. `stateTable()` also expects no error box here.
        QTest::newRow("open, .ai not readable") << Step([t](const QString& f) { t->answer(f + "/one.ai"); Form1->RzButton1Click(); t->type(Form1->SynEdit1, "x"); AnswerConfirmation({"No"}); t->answer(f + "/none.ai"); Form1->RzButton1Click(); }) << "%1/one.ai" << true;
        // "No" means going on without saving, not dropping the edit at once. Cancelling the Open
        // dialog after it therefore leaves the text modified.
        QTest::newRow("open, dialog cancelled") << Step([t](const QString&) { t->type(Form1->SynEdit1, "x"); AnswerConfirmation({"No"}); t->answer(std::nullopt); Form1->RzButton1Click(); }) << "" << true;
        // No second answer is set up, since a pair that has a name is saved without a dialog.
        QTest::newRow("save with a name") << Step([t](const QString& f) { t->answer(f + "/one.ai"); Form1->RzButton1Click(); t->type(Form1->SynEdit1, "x"); Form1->RzButton2Click(); }) << "%1/one.ai" << false;
        QTest::newRow("save without a name, chosen") << Step([t](const QString& f) { t->type(Form1->SynEdit1, "x"); t->answer(f + "/new.ai"); Form1->Save1Click(); }) << "%1/new.ai" << false;
        QTest::newRow("save without a name, cancelled") << Step([t](const QString&) { t->type(Form1->SynEdit1, "x"); t->answer(std::nullopt); Form1->RzButton2Click(); }) << "" << true;
        // Save as takes over the new name but leaves the modified state alone, unlike Save Script
        // two rows above, which clears it.
        QTest::newRow("save as, chosen, keeps modified") << Step([t](const QString& f) { t->type(Form1->SynEdit1, "x"); t->answer(f + "/as.ai"); Form1->Saveas1Click(); }) << "%1/as.ai" << true;
        QTest::newRow("save as, unmodified stays so") << Step([t](const QString& f) { t->answer(f + "/as"); Form1->Saveas1Click(); }) << "%1/as.ai" << false;
        // Two dialogs follow one another: the confirmation's own save dialog takes yes.ai, then
        // the Open dialog is cancelled. The save made by "Yes" neither names the pair nor clears
        // the modified state.
        QTest::newRow("confirmation yes changes nothing") << Step([t](const QString& f) { t->type(Form1->SynEdit1, "x"); AnswerConfirmation({"Yes"}); t->answer(f + "/yes.ai"); t->answer(std::nullopt); Form1->RzButton1Click(); }) << "" << true;
        // clang-format on
    }
    void stateTable() {
        QFETCH(Step, event);
        QFETCH(QString, name);
        QFETCH(bool, modified);
        event(folder_.path());
        // Rows without "%1" pass through unchanged, so an empty name stays empty and the pane
        // below is expected to show "Untitled_Script" for it.
        const QString expected = QString(name).replace("%1", folder_.path());
        QCOMPARE(ScriptFileName, expected);
        QCOMPARE(ScriptModified, modified);
        QCOMPARE(Form1->RzStatusPane2->text(), modified ? QString("Modified") : QString());
        QCOMPARE(Form1->RzStatusPane1->text(), expected.isEmpty() ? "Untitled_Script" : expected);
        QVERIFY(user_.errors.isEmpty());
    }

    void openShowsThePair() {
        answer(path("one.ai"));
        Form1->RzButton1Click();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("ai one\r\n"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("script one\n"));
        QCOMPARE(user_.dialogTitles, QStringList{"Open"});
        // two.ai has no level script: the right editor starts empty.
        answer(path("two.ai"));
        Form1->RzButton1Click();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("ai two"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
        QCOMPARE(ScriptFileName, path("two.ai"));
        QVERIFY(user_.errors.isEmpty());
        // Closing right after an Open asks nothing.
        QSignalSpy closed(Form1, &TForm1::closed);
        Form1->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!Form2->isVisible());
    }

    // Opening a pair removes what a killed save of it left beside it (a pid
    // that no process has), and nothing else.
    void openRemovesLeftoversOfAKilledSave() {
        const QStringList left{"one.ai.velmo-save-999999999-7-Ab12Cd",
                               "one.script.velmo-save-999999999-7-Ab12Cd"};
        // Neither may go: one.ai.bak lacks the save marker, and the two.ai file has the marker but
        // belongs to another pair than the one opened.
        const QStringList kept{"one.ai.bak", "two.ai.velmo-save-999999999-7-Ab12Cd"};
        for (const QString& name : left + kept)
            QVERIFY(WriteAll(path(name), "x"));
        answer(path("one.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, path("one.ai"));
        for (const QString& name : left)
            QVERIFY2(!QFileInfo::exists(path(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(path(name)), qPrintable(name));
    }

    void openingEmptiesTheNameCompletionsOnly() {
        Form1->setNameCompletions({"alarm"}, {"soldier"});
        Form1->ListBox1 = {"alarm"};
        Form1->aitrigger();
        answer(path("one.ai"));
        Form1->RzButton1Click();
        // The names given by `setNameCompletions()` belong to the pair that was open, so both
        // lists are emptied. The eight weapons, the menu's one action and `ListBox1` don't depend
        // on the pair and stay.
        QVERIFY(Form1->triggers->items().empty());
        QVERIFY(Form1->ai->items().empty());
        QCOMPARE(Form1->weapons->items().size(), std::size_t(8));
        QCOMPARE(Form1->PopupMenu1->actions().size(), 1);
        QCOMPARE(Form1->ListBox1, std::vector<std::string>{"alarm"});
    }

    void firstSaveAsksThenSavesWithoutAsking() {
        type(Form1->SynEdit1, "left");
        type(Form1->SynEdit2, "right");
        answer(path("pair"));
        Form1->RzButton2Click();
        QCOMPARE(user_.dialogTitles, QStringList{"Save Script"});
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("left"));
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("right"));
        // `ScriptFileName` is pair.ai by now, so the second save has no answer waiting and needs
        // none: `dialogTitles` still holds one entry.
        type(Form1->SynEdit1, "2");
        Form1->RzButton2Click();
        QCOMPARE(user_.dialogTitles.size(), 1);
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("left2"));
        QCOMPARE(Form1->RzStatusPane1->text(), path("pair.ai"));
    }

    // A typed "pair.script" names the pair, not the file for the left editor: the AI script goes
    // to pair.ai and the level script to pair.script. Taken literally, the name would send both
    // texts to one file and lose one of them.
    void levelScriptNeverOverwritesTheAiScript() {
        type(Form1->SynEdit1, "ai text");
        type(Form1->SynEdit2, "level text");
        answer(path("pair.script"));
        Form1->Saveas1Click();
        QCOMPARE(ScriptFileName, path("pair.ai"));
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("ai text"));
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("level text"));
    }

    void saveAsWhileModifiedStillAsksAtClose() {
        type(Form1->SynEdit1, "x");
        answer(path("as.ai"));
        Form1->Saveas1Click();
        QCOMPARE(ReadAll(path("as.ai")), QByteArray("x"));
        // An empty result means that the file exists and is empty; for a file that isn't there
        // `ReadAll` returns "<missing>". An empty right editor is thus still written.
        QCOMPARE(ReadAll(path("as.script")), QByteArray());
        QSignalSpy closed(Form1, &TForm1::closed);
        AnswerConfirmation({"Cancel"});
        Form1->close();
        QCOMPARE(closed.count(), 0);
        QVERIFY(Form1->isVisible());
    }

    void closeQuery_data() {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("closes");
        // What one.ai holds after the answer: "edited" if the save ran, the bytes from `init()` if
        // it didn't.
        QTest::addColumn<QByteArray>("saved");
        // clang-format off
        QTest::newRow("yes saves and closes")  << QStringList{"Yes"}    << true  << QByteArray("edited");
        QTest::newRow("no closes unsaved")     << QStringList{"No"}     << true  << QByteArray("ai one\r\n");
        QTest::newRow("cancel keeps running")  << QStringList{"Cancel"} << false << QByteArray("ai one\r\n");
        QTest::newRow("escape counts as cancel") << QStringList{"Escape"} << false << QByteArray("ai one\r\n");
        QTest::newRow("alt+y is yes")          << QStringList{"Alt+Y"}  << true  << QByteArray("edited");
        QTest::newRow("alt+n is no")           << QStringList{"Alt+N"}  << true  << QByteArray("ai one\r\n");
        QTest::newRow("alt+c is cancel")       << QStringList{"Alt+C"}  << false << QByteArray("ai one\r\n");
        // clang-format on
    }
    void closeQuery() {
        QFETCH(QStringList, buttons);
        QFETCH(bool, closes);
        QFETCH(QByteArray, saved);
        answer(path("one.ai"));
        Form1->RzButton1Click();
        // With everything selected, the typed text replaces the loaded "ai one\r\n", so the editor
        // holds exactly "edited".
        Form1->SynEdit1->selectAll();
        type(Form1->SynEdit1, "edited");
        QSignalSpy closed(Form1, &TForm1::closed);
        AnswerConfirmation(buttons);
        Form1->close();
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(ReadAll(path("one.ai")), saved);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("edited"));
        // "Yes" saves but, like every answer, leaves the modified state as it was.
        QVERIFY(ScriptModified);
    }

    void yesWithoutANameAndItsDialogCancelledStaysOpen() {
        type(Form1->SynEdit1, "x");
        answer(std::nullopt); // the confirmation's own save dialog
        bool stillOpen = false;
        // `RzButton3Click()` doesn't return while the confirmation is open, so the look at it has
        // to be scheduled beforehand. The delay leaves time for "Yes" and the cancelled save
        // dialog; a timer firing earlier would find the dialog open for the wrong reason. Its
        // click then closes the dialog, without which the test would hang.
        QTimer::singleShot(200, Form1, [&] {
            stillOpen = Form2->isVisible();
            Form2->RzButton3->click();
        });
        AnswerConfirmation({"Yes"});
        Form1->RzButton3Click();
        QVERIFY(stillOpen);
        QCOMPARE(user_.dialogTitles, QStringList{"Save As"});
        QVERIFY(!MayProceed);
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form3->isVisible());
    }

    void yesWithoutANameSavesUnderTheChosenName() {
        type(Form1->SynEdit1, "x");
        answer(path("chosen"));
        AnswerConfirmation({"Yes"});
        Form1->RzButton3Click();
        QCOMPARE(ReadAll(path("chosen.ai")), QByteArray("x"));
        QCOMPARE(ReadAll(path("chosen.script")), QByteArray());
        // "Yes" writes the old text under the chosen name but doesn't adopt that name or clear the
        // modified state. New goes on regardless, so the wizard replaces the main window.
        QVERIFY(ScriptFileName.isEmpty());
        QVERIFY(ScriptModified);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
    }

    void newWithoutChangesShowsTheWizard() {
        Form1->New1Click();
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
        QVERIFY(!Form2->isVisible());
    }

    void confirmationDialog() {
        QCOMPARE(Form2->RzLabel1->text(),
                 QString("The script is not save. \nAt operation continuation the changed text "
                         "will be lost.\nSave?"));
        // The design layout, widened and heightened by what the font at hand
        // needs beyond the label's 311 x 48 (nothing where Tahoma is present).
        const QSize text = Form2->RzLabel1->sizeHint();
        // Extra width moves the buttons by half of it, which keeps them centred, and extra height
        // moves them down in full. A text of 331 x 60 gives `wider` 20 and `taller` 12: a dialog
        // of 369 x 136, with the first button at 52, 92.
        const int wider = std::max(0, text.width() - 311);
        const int taller = std::max(0, text.height() - 48);
        QCOMPARE(Form2->size(), QSize(349 + wider, 124 + taller));
        QCOMPARE(Form2->RzLabel1->geometry(), QRect(18, 8, 311 + wider, 48 + taller));
        QCOMPARE(Form2->RzButton1->geometry(), QRect(42 + wider / 2, 80 + taller, 75, 25));
        QCOMPARE(Form2->RzButton2->geometry(), QRect(138 + wider / 2, 80 + taller, 75, 25));
        QCOMPARE(Form2->RzButton3->geometry(), QRect(231 + wider / 2, 80 + taller, 75, 25));
        QVERIFY(!(Form2->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(Form2->windowFlags() & Qt::WindowSystemMenuHint));
        type(Form1->SynEdit1, "x");
        bool yesFocused = false;
        // No `AnswerConfirmation` is set up here, so this timer both reads the focus while the
        // dialog is open and closes it.
        QTimer::singleShot(100, Form1, [&] {
            yesFocused = Form2->RzButton1->hasFocus();
            Form2->RzButton3->click();
        });
        Form1->RzButton1Click();
        QVERIFY(yesFocused);
    }

    void saveFailures_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("aiOnDisk");
        // clang-format off
        QTest::newRow("folder does not exist") << "missing/pair.ai" << "Cannot create file \"%1/missing/pair.ai\". No such file or directory." << QByteArray("<missing>");
        // The pair is written whole or not at all: no .ai beside a .script that failed.
        QTest::newRow("level script cannot be created") << "blocked.ai" << "Cannot create file \"%1/blocked.script\". Is a directory." << QByteArray("<missing>");
        // clang-format on
    }
    void saveFailures() {
        QFETCH(QString, chosen);
        QFETCH(QString, error);
        QFETCH(QByteArray, aiOnDisk);
        // A folder with the level script's name makes that file impossible to create, while
        // blocked.ai alone could be written. It doesn't affect the other row.
        QDir(folder_.path()).mkdir("blocked.script");
        type(Form1->SynEdit1, "text");
        answer(path(chosen));
        Form1->RzButton2Click();
        QCOMPARE(user_.errors, QStringList{error.arg(folder_.path())});
        QCOMPARE(ReadAll(path(chosen)), aiOnDisk);
        QVERIFY(ScriptModified);
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("text"));
    }

    // The one naming rule of every save dialog: the name typed and the two
    // files it saves.
    void saveDialogNaming_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ai");
        QTest::addColumn<QString>("script");
        // Each entry is the typed name, then the two files. A final dot is not doubled, and just
        // ".ai" and ".script" count as extensions: in "a.b:c" the part after the dot belongs to
        // the name.
        const QStringList names[] = {{"x", "x.ai", "x.script"},
                                     {"x.ai", "x.ai", "x.script"},
                                     {"x.script", "x.ai", "x.script"},
                                     {"level.", "level.ai", "level.script"},
                                     {"a.b:c", "a.b:c.ai", "a.b:c.script"}};
        // Three commands with five names make fifteen rows, "Yes" standing for the save inside the
        // confirmation.
        for (const char* command : {"Save Script", "Save as", "Yes"})
            for (const QStringList& name : names)
                QTest::addRow("%s, %s", command, qPrintable(name[0]))
                    << command << name[0] << name[1] << name[2];
    }
    void saveDialogNaming() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, ai);
        QFETCH(QString, script);
        type(Form1->SynEdit1, "left");
        type(Form1->SynEdit2, "right");
        answer(path(typed));
        runSaveCommand(command);
        QCOMPARE(ReadAll(path(ai)), QByteArray("left"));
        QCOMPARE(ReadAll(path(script)), QByteArray("right"));
        // Comparing the whole folder also catches files nobody asked for, such as an "x.script.ai"
        // or a leftover of the save. The list is sorted because `entryList` returns the names in
        // order.
        QStringList files{"one.ai", "one.script", "two.ai", ai, script};
        files.sort();
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(ScriptFileName, command == "Yes" ? QString() : path(ai));
        QVERIFY(user_.questions.isEmpty());
        QVERIFY(user_.errors.isEmpty());
    }

    // When either file of the pair exists, every save dialog asks once,
    // naming each file that will be replaced; No writes nothing.
    void overwriteQuestion_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        // clang-format off
        QTest::newRow("Save Script, only the .script exists, No") << "Save Script" << QStringList{"x.script"} << "x" << false;
        QTest::newRow("Save Script, both exist, Yes")             << "Save Script" << QStringList{"x.ai", "x.script"} << "x.ai" << true;
        // The typed x.script doesn't exist, yet the question must come: what counts is the two
        // files that would be written, not the name as typed.
        QTest::newRow("Save as, only the .ai exists, No")         << "Save as" << QStringList{"x.ai"} << "x.script" << false;
        QTest::newRow("Save as, both exist, Yes")                 << "Save as" << QStringList{"x.ai", "x.script"} << "x" << true;
        QTest::newRow("confirmation Yes, both exist, No")         << "Yes" << QStringList{"x.ai", "x.script"} << "x" << false;
        QTest::newRow("confirmation Yes, only the .script exists, Yes") << "Yes" << QStringList{"x.script"} << "x.ai" << true;
        // clang-format on
    }
    void overwriteQuestion() {
        QFETCH(QString, command);
        QFETCH(QStringList, existing);
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        for (const QString& file : existing)
            QVERIFY(WriteAll(path(file), "old"));
        type(Form1->SynEdit1, "left");
        type(Form1->SynEdit2, "right");
        user_.replace = replace;
        answer(path(typed));
        // After a No the confirmation waits again, so the "Yes" command needs a "Cancel" to
        // return. The other two commands ignore the extra button.
        runSaveCommand(command, replace ? QStringList{} : QStringList{"Cancel"});

        QCOMPARE(user_.questions.size(), 1);
        for (const QString& file : QStringList{"x.ai", "x.script"}) {
            const bool exists = existing.contains(file);
            QCOMPARE(user_.questions[0].contains(path(file)), exists);
            // With No nothing changes on disk. In the first row x.script keeps "old" and x.ai
            // stays "<missing>", so the half of the pair that was free isn't written either.
            QCOMPARE(ReadAll(path(file)), replace  ? QByteArray(file == "x.ai" ? "left" : "right")
                                          : exists ? QByteArray("old")
                                                   : QByteArray("<missing>"));
        }
        QCOMPARE(ScriptFileName, replace && command != "Yes" ? path("x.ai") : QString());
        // The modified state is cleared in one case: Save Script with the replacement accepted.
        // Save as and "Yes" leave it set even when they have written both files.
        QCOMPARE(ScriptModified, !replace || command != "Save Script");
        // After a No the confirmation stays open until the user chooses again.
        QCOMPARE(Form3->isVisible(), command == "Yes" && replace);
    }

    void failedYesKeepsTheDialogOpen() {
        type(Form1->SynEdit1, "x");
        answer(path("missing/a.ai"));
        bool stillOpen = false;
        // Scheduled before `close()`, which doesn't return while the confirmation is open. The
        // failed save has to leave the dialog up so the user can choose again; this click then
        // ends it.
        QTimer::singleShot(200, Form1, [&] {
            stillOpen = Form2->isVisible();
            Form2->RzButton3->click();
        });
        AnswerConfirmation({"Yes"});
        Form1->close();
        QVERIFY(stillOpen);
        QCOMPARE(user_.errors.size(), 1);
        QVERIFY(Form1->isVisible());
    }

    void eachEditorKeepsItsLineEnds() {
        WriteAll(path("le.ai"), "a\r\nb\r\n");
        WriteAll(path("le.script"), "c\nd\n");
        answer(path("le.ai"));
        Form1->RzButton1Click();
        Form1->SynEdit1->setCaret(2, 0);
        type(Form1->SynEdit1, "x");
        Form1->SynEdit2->setCaret(2, 0);
        type(Form1->SynEdit2, "y");
        Form1->RzButton2Click();
        QCOMPARE(ReadAll(path("le.ai")), QByteArray("a\r\nb\r\nx"));
        QCOMPARE(ReadAll(path("le.script")), QByteArray("c\nd\ny"));
    }

    // The modified state is a flag set by the edit, not a comparison with the saved text: undoing
    // back to the empty editor doesn't clear it.
    void undoAfterAnEditStaysModified() {
        type(Form1->SynEdit1, "x");
        Form1->SynEdit1->undo();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray());
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
    }
};

// Supplies `main()`, with the application object the windows need, and runs the private slots. The
// .moc file has to be included after the class, because a `Q_OBJECT` class defined in a .cpp gets
// its meta-object code from there.
QTEST_MAIN(ScriptPairTest)
#include "ScriptPairTest.moc"
