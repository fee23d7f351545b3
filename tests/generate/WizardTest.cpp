/*
 * Drives the script wizard, Form3, by clicking its buttons and checks what it leaves in the main
 * window, Form1, and in the globals. A test usually opens the wizard from Form1, queues a file
 * choice with user_.choose, and then clicks Browse, which takes that choice. A usable map enables
 * Next; Finish hands over to the loading dialog, Form4. The windows and globals are shared, so
 * init and cleanup open and close the windows around each test and each data row.
 */
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

class WizardTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Plays the person at the file dialogs: an answer must be queued before the click that opens
    // the dialog.
    velmo::test::User user_;

    QString map() const { return folder_.filePath("level1.map"); }
    QWidget* page() const { return Form3->PageControl1->currentWidget(); }

    // The click handler returns while the wizard is still open, so the caller can go on to press
    // its buttons. Form1 is hidden meanwhile, which lets later checks take its return as the sign
    // that the wizard has ended.
    void openWizard() {
        Form1->RzButton3Click();
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form1->isVisible());
    }

private slots:
    // Writes the map anew for each run, so the name from map() is a regular file that Browse
    // accepts.
    void init() {
        QFile file(map());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\n\"classname\" \"worldspawn\"\n}\n");
        file.close();
        QVERIFY(user_.openWindows());
        // Shortens the wait after Finish; it has to be set before that button is clicked.
        Form3->finishPauseMs = 10;
    }
    void cleanup() { user_.closeWindows(); }

    void window() {
        QCOMPARE(Form3->windowTitle(), QString("Velmo Script Wizard"));
        QCOMPARE(Form3->size(), QSize(639, 300));
        QCOMPARE(Form3->Image1->size(), QSize(224, 300));
        QVERIFY(!Form3->Image1->pixmap().isNull());
        // The same size as the label, so the picture fills it without scaling or a gap.
        QCOMPARE(Form3->Image1->pixmap().size(), QSize(224, 300));
        // Fails for a picture whose pixels are all grey, so lost colours are noticed.
        QVERIFY(!Form3->Image1->pixmap().toImage().isGrayscale());
        QCOMPARE(Form3->Button3->text(), QString("Finish"));
        QCOMPARE(Form3->Button3->geometry(), QRect(200, 264, 75, 25));
        QCOMPARE(Form3->CheckBox3->text(),
                 QString("To generate under the list of objects a script."));
        QCOMPARE(Form3->Label2->text(), QString("Specify please a map ai-script."));
    }

    // The page moves by the buttons.
    void pageMoves() {
        openWizard();
        QCOMPARE(page(), Form3->Welcome);
        Form3->RzButton1->click();
        QCOMPARE(page(), Form3->Files);
        Form3->RzButton5->click();
        QCOMPARE(page(), Form3->Welcome);
        Form3->RzButton1->click();
        // Coming back to this page without a choice must not open the way forward.
        QVERIFY(!Form3->Button2->isEnabled());
        user_.choose(map());
        Form3->Button1->click();
        QVERIFY(Form3->Button2->isEnabled());
        Form3->Button2->click();
        QCOMPARE(page(), Form3->Finish);
        Form3->Button4->click();
        QCOMPARE(page(), Form3->Files);
    }

    void browse() {
        openWizard();
        Form3->RzButton1->click();
        // An empty optional is a cancelled dialog. It comes first, while no map is set, to show
        // that cancelling sets none.
        user_.choose(std::nullopt);
        Form3->Button1->click();
        QCOMPARE(Form3->Edit1->text(), QString());
        QVERIFY(MapFileName.isEmpty());
        user_.choose(map());
        Form3->Button1->click();
        QCOMPARE(MapFileName, map());
        QVERIFY(Form3->Button2->isEnabled());
        // A name that does not exist: shown, Next disabled, the map kept.
        user_.choose(folder_.filePath("nothing.map"));
        Form3->Button1->click();
        // The box and the global now differ: the box shows the rejected name, while MapFileName
        // still holds the last good one.
        QCOMPARE(Form3->Edit1->text(), folder_.filePath("nothing.map"));
        QVERIFY(!Form3->Button2->isEnabled());
        QCOMPARE(MapFileName, map());
        // A folder is no map either.
        user_.choose(folder_.path());
        Form3->Button1->click();
        // The folder exists, so a check for existence alone would wrongly enable Next.
        QVERIFY(!Form3->Button2->isEnabled());
    }

    void secondShowingStartsAgain() {
        openWizard();
        Form3->RzButton1->click();
        user_.choose(map());
        Form3->Button1->click();
        Form3->Button2->click();
        // Hidden directly rather than cancelled, because a cancel would clear the path that is
        // checked below.
        Form3->hide();
        Form3->show();
        QCOMPARE(page(), Form3->Welcome);
        // The path is still shown, yet Next waits for a new choice.
        QVERIFY(!Form3->Button2->isEnabled());
        QCOMPARE(Form3->Edit1->text(), map());
    }

    void cancel_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::newRow("welcome") << 0;
        QTest::newRow("files") << 1;
        QTest::newRow("finish") << 2;
        // Not a page: 3 stands for closing the window itself.
        QTest::newRow("close box") << 3;
    }
    void cancel() {
        QFETCH(int, pageIndex);
        Form1->SynEdit1->replaceSelectionText("kept");
        // Cleared after the edit, so that the last check can tell whether cancelling sets it.
        Form1->setScriptModified(false);
        Form1->ListBox1 = {"alarm"};
        openWizard();
        Form3->RzButton1->click();
        user_.choose(map());
        Form3->Button1->click();
        // Filled in directly, so there is surely a name for the cancel to clear.
        Form3->OpenDialog1->fileName = map();
        // In page order, not in the order of their numbers: welcome, files, finish.
        QPushButton* cancels[] = {Form3->RzButton2, Form3->RzButton4, Form3->RzButton3};
        if (pageIndex < 3) {
            Form3->PageControl1->setCurrentIndex(pageIndex);
            cancels[pageIndex]->click();
        } else {
            Form3->close();
        }
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form3->Edit1->text(), QString());
        QCOMPARE(Form3->OpenDialog1->fileName, QString());
        // Cancelling empties what the wizard shows, but the chosen map stays in the global.
        QCOMPARE(MapFileName, map());
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("kept"));
        QCOMPARE(Form1->ListBox1, std::vector<std::string>{"alarm"});
        QVERIFY(!ScriptModified);
    }

    // Fills the editors, names, completions and file name first, so that each reset checked below
    // has something to remove.
    void blankPath() {
        Form1->SynEdit1->replaceSelectionText("left");
        Form1->SynEdit2->replaceSelectionText("right");
        ScriptFileName = "/somewhere/old.ai";
        Form1->RzStatusPane1->setText(ScriptFileName);
        Form1->ListBox1 = {"alarm"};
        Form1->ListBox2 = {"soldier"};
        Form1->setScriptModified(false);
        Form1->setNameCompletions({"alarm"}, {"soldier"});
        openWizard();
        // With this box ticked, the button that otherwise leads to the files page ends the wizard
        // at once.
        Form3->CheckBox1->setChecked(true);
        Form3->RzButton1->click();
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray());
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
        // The old text must not come back through undo.
        QVERIFY(!Form1->SynEdit1->isUndoAvailable());
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->ListBox2.empty());
        QVERIFY(Form1->triggers->items().empty());
        QVERIFY(Form1->ai->items().empty());
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QVERIFY(!ScriptModified);
    }

    void finishSetsTheRequestAndShowsTheLoadingDialog_data() {
        QTest::addColumn<bool>("generate");
        QTest::newRow("generate") << true;
        QTest::newRow("no generation") << false;
    }
    void finishSetsTheRequestAndShowsTheLoadingDialog() {
        QFETCH(bool, generate);
        // Starts at the opposite value, so a Finish that never sets the flag fails in both rows.
        GenerateRequested = !generate;
        openWizard();
        Form3->RzButton1->click();
        user_.choose(map());
        Form3->Button1->click();
        Form3->Button2->click();
        Form3->CheckBox3->setChecked(generate);
        Form3->Button3->click();
        QCOMPARE(GenerateRequested, generate);
        QVERIFY(!Form3->isVisible());
        // No events have run since the click, so the pause is still on and neither window shows.
        QVERIFY(!Form4->isVisible());
        // Runs the event loop until the pause is over and the dialog appears, or fails after a
        // time limit.
        QTRY_VERIFY(Form4->isVisible());
        QVERIFY(!Form1->isVisible());
    }
};

// These tests use widgets, so they need the full application object.
QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
