#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"
#include "tests/window/BigMap.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::test;

namespace {

constexpr int kTriggers = 5000;
constexpr int kAis = 5000;

// The context menu's heads, each with the number of its entries.
QStringList MenuShape() {
    QStringList shape;
    for (QAction* head : Form1->PopupMenu1->actions())
        shape << head->text() + QString::number(head->menu() ? head->menu()->actions().size() : -1);
    return shape;
}

const QStringList kFullMenu{"Ai_Trigger  " + QString::number(kTriggers),
                            "alertentity  " + QString::number(kAis)};

} // namespace

// Handlers that let messages run while they work, entered a second time from
// inside their own pumping: by the second click of a real double click, or
// by a click made while they work. Each must run once.
class ReentryTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(folder_.isValid());
        QVERIFY(WriteAll(path("big.map"), BigMap(kTriggers, kAis, 20000)));
    }
    void init() {
        QVERIFY(user_.openWindows());
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
    }
    void cleanup() {
        user_.closeWindows();
        QFile::remove(path("big.ai"));
        QFile::remove(path("big.script"));
    }

    // The loading dialog's OK builds two submenus of 5,000 entries, pumping
    // messages as it goes; the second click of a double click arrives then.
    void okDoubleClicked() {
        // Files of the pair exist already, so each run of OK asks once.
        QVERIFY(WriteAll(path("big.ai"), "someone's work"));
        WalkToLoadingDialog(user_, path("big.map"), true);
        QTRY_VERIFY_WITH_TIMEOUT(Form4->Button1->isEnabled(), 60000);
        const PressLog ok(Form4->Button1);
        QVERIFY(Click(Form4->Button1, 2));
        QTRY_VERIFY_WITH_TIMEOUT(ScriptFileName == path("big.ai"), 60000);
        QTest::qWait(200);
        // Both clicks reached OK, so the second came while OK ran: OK hides
        // the dialog before its end.
        QCOMPARE(ok.presses, 2);
        QCOMPARE(user_.questions.size(), 1);
        QCOMPARE(MenuShape(), kFullMenu);
        QCOMPARE(Form1->ListBox1.size(), std::size_t(kTriggers));
        QCOMPARE(Form1->ListBox2.size(), std::size_t(kAis));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form4->isVisible());
        QCOMPARE(ReadAll(path("big.ai")), Form1->SynEdit1->bytes());
        QCOMPARE(ReadAll(path("big.script")), QByteArray());
        QVERIFY(user_.errors.isEmpty());
        // The second click found OK switched off.
        QCOMPARE(ok.pressesWhileOff, 1);
    }

    // OK comes on only once the sequence is over: the hand-over of the names
    // to the completion lists lets messages run, and a click on OK then would
    // run OK inside the sequence.
    void okComesOnWhenTheSequenceIsOver() {
        bool onTooEarly = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (Form4->isVisible() && Form4->Button1->isEnabled() &&
                Form1->ai->items().size() != std::size_t(kAis))
                onTooEarly = true;
        });
        watch.start();
        WalkToLoadingDialog(user_, path("big.map"), false);
        QTRY_VERIFY_WITH_TIMEOUT(Form4->Button1->isEnabled(), 60000);
        QVERIFY(!onTooEarly);
    }

    // Open Map reads the map, then lets messages run; a click on Open Map
    // made by then must find the command off, not open a second dialog.
    void openMapClickedAgain_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("a click while the map is read") << false;
    }
    void openMapClickedAgain() {
        QFETCH(bool, doubleClick);
        const PressLog openMap(Form1->Button1);
        if (doubleClick) {
            user_.choose(path("big.map"));
            QVERIFY(Click(Form1->Button1, 2));
        } else {
            // The click waits in the queue while the command reads the map.
            user_.choose(path("big.map"), [](const QString&) { QVERIFY(Click(Form1->Button1)); });
            QVERIFY(Click(Form1->Button1));
        }
        QTRY_COMPARE_WITH_TIMEOUT(Form1->RzStatusPane3->text(), QString("Idle"), 60000);
        QTest::qWait(200);
        QTRY_VERIFY(Form1->contextMenuFilled());
        QCOMPARE(openMap.presses, 2);
        QCOMPARE(user_.dialogTitles, QStringList{"Open"});
        QCOMPARE(MenuShape(), kFullMenu);
        QCOMPARE(Form1->ListBox1.size(), std::size_t(kTriggers));
        QVERIFY(user_.errors.isEmpty());
        // The second click came while the command ran and found it off.
        QCOMPARE(openMap.pressesWhileOff, 1);
        // The command is on again afterwards.
        QVERIFY(Form1->Button1->isEnabled());
        user_.choose(std::nullopt);
        QVERIFY(Click(Form1->Button1));
        QTRY_COMPARE(user_.dialogTitles.size(), 2);
        QCOMPARE(MenuShape(), kFullMenu);
    }

    // Finish hides the wizard and shows the loading dialog after a pause: a
    // double click on it shows one dialog, which scans once.
    void finishDoubleClicked() {
        const ShowLog loading(Form4);
        WalkToFilesPage(user_, path("big.map"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Click(Form3->Button2));
        QTRY_VERIFY(Form3->Button3->isVisible());
        QVERIFY(Click(Form3->Button3, 2));
        QTRY_VERIFY_WITH_TIMEOUT(Form4->Button1->isEnabled(), 60000);
        QTest::qWait(200);
        QCOMPARE(loading.programShows, 1);
        QCOMPARE(Form1->triggers->items().size(), std::size_t(kTriggers));
    }

    // The scan runs inside the timer's tick and pumps messages; a tick that
    // comes meanwhile must not start a second scan over the same lists.
    void tickDuringTheScan() {
        bool ticked = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            if (ticked || Form4->CheckBox3->checkState() != Qt::PartiallyChecked)
                return;
            ticked = true;
            Form4->Timer1->start(0);
        });
        during.start();
        WalkToLoadingDialog(user_, path("big.map"), true);
        QTRY_VERIFY_WITH_TIMEOUT(Form4->Button1->isEnabled(), 60000);
        QTest::qWait(200);
        during.stop();
        QVERIFY(ticked);
        QVERIFY(!Form4->Timer1->isActive());
        const QByteArray skeleton = Form1->SynEdit1->bytes();
        QCOMPARE(skeleton.count("// Ai Script Level\r\n"), 1);
        QCOMPARE(skeleton.count("\ttrigger trigger_0\r\n"), 1);
        QCOMPARE(skeleton.count("\r\nsoldier_0\r\n"), 1);
        QCOMPARE(Form4->ListBox1.size(), std::size_t(kTriggers));
        QCOMPARE(Form4->CheckBox3->checkState(), Qt::Checked);
        QVERIFY(user_.errors.isEmpty());
    }
};

QTEST_MAIN(ReentryTest)
#include "ReentryTest.moc"
