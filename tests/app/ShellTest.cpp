/*
 * Creates the application's forms and compares the main window with fixed values: captions, pixel
 * geometry, menu contents, editor settings, and the layout's answer to a resize. Qt Test calls
 * init before and cleanup after a test function, and again for each data row, so the tests work on
 * global form pointers yet hand no state to one another. A test may therefore resize or close
 * Form1 freely. The _data functions feed the slots of the same name, which look controls up by
 * object name.
 */
#include "app/Globals.h"
#include "app/Recent.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        velmo::CreateForms();
        // A failed wait makes init fail, and Qt Test then skips the test body, so the tests read
        // their geometry only from a window that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { velmo::DestroyForms(); }

    void startUp() {
        QCOMPARE(Form1->windowTitle(), QString("Velmo Script Editor"));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form4->isVisible());
        QCOMPARE(Form2->windowTitle(), QString("Confirmation."));
        QCOMPARE(Form3->windowTitle(), QString("Velmo Script Wizard"));
        QCOMPARE(Form4->windowTitle(), QString("Velmo Script Editor"));
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QCOMPARE(Form1->RzStatusPane2->text(), QString());
        QCOMPARE(Form1->RzStatusPane3->text(), QString());
        QCOMPARE(Form1->centralWidget()->width(), 800);
        // The menu bar is left out of the sum because its height depends on the platform's style.
        // With a status bar of 19 the central widget is 592 high.
        QCOMPARE(Form1->centralWidget()->height() + Form1->RzStatusBar1->height(), 611);
    }

    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        // clang-format off
        QTest::newRow("New Script")  << "RzButton3" << "New Script"  << QRect(6, 32, 75, 25);
        // The row repeats every 81 pixels, 75 for a button and 6 for the gap: 6, 87, 168, and then
        // 249, where panesAndSplitter expects RzStatusPane1.
        QTest::newRow("Open Script") << "RzButton1" << "Open Script" << QRect(87, 32, 75, 25);
        QTest::newRow("Save Script") << "RzButton2" << "Save Script" << QRect(168, 32, 75, 25);
        QTest::newRow("Open Map")    << "Button1"   << "Open Map"    << QRect(717, 8, 75, 25);
        // clang-format on
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        auto* button = Form1->findChild<QPushButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), geometry);
    }

    void panesAndSplitter() {
        QCOMPARE(Form1->RzStatusPane1->geometry(), QRect(249, 37, 545, 20));
        QCOMPARE(Form1->RzPanel1->geometry(), QRect(8, 63, 784, 523));
        QCOMPARE(Form1->RzSplitter1->geometry(), QRect(8, 8, 767, 506));
        // The two sizes and the 6 pixel handle fill the splitter: 340 + 6 + 421 = 767.
        QCOMPARE(Form1->RzSplitter1->sizes(), (QList<int>{340, 421}));
        QCOMPARE(Form1->RzSplitter1->handleWidth(), 6);
        QCOMPARE(Form1->RzStatusBar1->height(), 19);
        QCOMPARE(Form1->RzStatusPane2->width(), 100);
        QCOMPARE(Form1->RzStatusPane3->width(), 285);
        QVERIFY(Form1->RzStatusPane2->x() < Form1->RzStatusPane3->x());
    }

    void resizing() {
        const QRect newScript = Form1->RzButton3->geometry();
        const QRect pane = Form1->RzStatusPane1->geometry();
        const int left = Form1->SynEdit1->width();
        const int right = Form1->SynEdit2->width();
        const int openMapRight = Form1->width() - Form1->Button1->x();
        Form1->resize(Form1->width() + 200, Form1->height() + 100);
        // The layout may take the new size only once events run, so this comparison polls; when it
        // holds, the ones after it can read at once. The right editor takes the whole gain.
        QTRY_COMPARE(Form1->SynEdit2->width(), right + 200);
        QCOMPARE(Form1->SynEdit1->width(), left);
        QCOMPARE(Form1->width() - Form1->Button1->x(), openMapRight);
        QCOMPARE(Form1->RzButton3->geometry(), newScript);
        QCOMPARE(Form1->RzStatusPane1->geometry(), pane);
        QCOMPARE(Form1->RzStatusBar1->geometry().bottom(), Form1->rect().bottom());
        QCOMPARE(Form1->SynEdit1->height(), Form1->SynEdit2->height());
        Form1->resize(Form1->width() - 150, Form1->height() - 50);
        QTRY_COMPARE(Form1->SynEdit2->width(), right + 50);
        QCOMPARE(Form1->SynEdit1->width(), left);
        // Below the design width the top row would be cut: the window stops
        // at its minimum, with the editors as at the design size.
        Form1->resize(Form1->width() - 300, Form1->height() - 150);
        // 200 - 150 - 300 would leave the window 250 under its starting width. It stops at the
        // minimum instead, so the right editor is back at its first width.
        QTRY_COMPARE(Form1->SynEdit2->width(), right);
        QCOMPARE(Form1->SynEdit1->width(), left);
        QCOMPARE(Form1->RzStatusPane1->geometry(), pane);
    }

    void fileMenu_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // clang-format off
        QTest::newRow("New")     << "New1"    << "&New"    << QKeySequence("Ctrl+N");
        QTest::newRow("Open")    << "Open1"   << "&Open"   << QKeySequence("Ctrl+O");
        QTest::newRow("Save")    << "Save1"   << "&Save"   << QKeySequence("Ctrl+S");
        QTest::newRow("Save as") << "Saveas1" << "Save &as" << QKeySequence();
        QTest::newRow("Export Map View") << "ExportMapView1" << "Export &Map View..." << QKeySequence();
        QTest::newRow("Exit")    << "Exit1"   << "E&xit"   << QKeySequence();
        // clang-format on
    }
    void fileMenu() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QCOMPARE(Form1->File1->title(), QString("&File"));
        auto* action = Form1->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        QVERIFY(Form1->File1->actions().contains(action));
    }

    void menuOrderWithSeparator() {
        const QList<QAction*> items = Form1->File1->actions();
        QCOMPARE(items.size(), 8);
        QCOMPARE(items[0], Form1->New1);
        QCOMPARE(items[1], Form1->Open1);
        // A submenu is listed as an action that carries the menu. The cast gives both sides of
        // QCOMPARE the same pointer type.
        QCOMPARE(items[2]->menu(), static_cast<QMenu*>(Form1->Recent1));
        QCOMPARE(items[2]->text(), QString("&Recent"));
        QCOMPARE(items[4], Form1->Saveas1);
        QCOMPARE(items[5], Form1->ExportMapView1);
        QVERIFY(items[6]->isSeparator());
        QCOMPARE(items[7], Form1->Exit1);
    }

    void exitClosesTheWindow() {
        // The spy must exist before the trigger, as it counts only signals sent after it is made.
        QSignalSpy closed(Form1, &TForm1::closed);
        Form1->Exit1->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!Form1->isVisible());
    }

    void editorsAreConfigured() {
        QCOMPARE(Form1->SynEdit1->settings().paddedDigits, 3);
        // Trimming is set per editor, on in SynEdit1 and off in SynEdit2, so giving both the same
        // settings would fail here.
        QVERIFY(Form1->SynEdit1->settings().trimTrailingBlanks);
        QVERIFY(!Form1->SynEdit2->settings().trimTrailingBlanks);
        QCOMPARE(Form1->SynEdit2->gutterWidth(), 30);
        QCOMPARE(Form1->SynEdit1->tabWidth(), 8);
        QCOMPARE(Form1->SynEdit1->edgeColumn(), 80);
        QCOMPARE(Form1->SynEdit1->edgeColor(), QColor(128, 128, 128));
        QCOMPARE(Form1->SynEdit2->edgeColor(), QColor(192, 192, 192));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc file is
// included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
