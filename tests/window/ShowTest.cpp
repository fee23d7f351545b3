#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"
#include "tests/window/BigMap.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace velmo::test;

namespace {

// How a window gets minimised and restored. Without a window manager the
// program's own request (showMinimized, showNormal) changes only its idea of
// the window; a window manager unmaps the window and marks it iconic, and
// maps it again on restore. Either way the window gets a show event of the
// window system's when it comes back.
enum class Way { Program, WindowManager };

// One step of minimising then restoring `window`, to be called over and over
// from a timer; true once the window is back. Waits for each change to
// arrive before making the next.
class MinimiseAndRestore {
public:
    MinimiseAndRestore(QWidget* window, Way way) : window_(window), way_(way) {}

    // Called once the window is minimised, right before the restore.
    std::function<void()> beforeRestore;

    bool step() {
        switch (stage_) {
        case 0:
            if (way_ == Way::Program)
                window_->showMinimized();
            else
                IconifyAsWindowManager(window_);
            stage_ = 1;
            return false;
        case 1:
            if (!window_->isMinimized())
                return false;
            if (beforeRestore)
                beforeRestore();
            if (way_ == Way::Program)
                window_->showNormal();
            else
                RestoreAsWindowManager(window_);
            stage_ = 2;
            return false;
        case 2:
            if (window_->isMinimized() || !OnScreen(window_))
                return false;
            stage_ = 3;
            return true;
        default:
            return true;
        }
    }
    bool done() const { return stage_ == 3; }

private:
    QWidget* window_;
    Way way_;
    int stage_ = 0;
};

// Runs `when` from a timer until it returns true.
void Repeat(QTimer& timer, std::function<bool()> when) {
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, when] {
        if (when())
            timer.stop();
    });
    timer.setInterval(0);
    timer.start();
}

void AddWays() {
    QTest::addColumn<Way>("way");
    QTest::newRow("by the program's request") << Way::Program;
    QTest::newRow("by a window manager") << Way::WindowManager;
}

} // namespace

Q_DECLARE_METATYPE(Way)

// A window restored from minimised gets a show event from the window system;
// the work the program does when it shows a window must not run again then.
class ShowTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(folder_.isValid());
        QVERIFY(WriteAll(path("big.map"), BigMap(5000, 5000, 100000)));
        QVERIFY(WriteAll(path("small.map"), BigMap(2, 3)));
    }
    void init() {
        QVERIFY(user_.openWindows());
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
    }
    void cleanup() {
        user_.closeWindows();
        for (const char* name : {"big.ai", "big.script", "small.ai", "small.script"})
            QFile::remove(path(name));
    }

    // Minimised and restored while its scan and generation run, the loading
    // dialog goes on with the one scan: one skeleton, the markers as the
    // scan set them, the dialog where it was.
    void loadingDialogDuringItsScan_data() { AddWays(); }
    void loadingDialogDuringItsScan() {
        QFETCH(Way, way);
        const ShowLog shows(Form4);
        // Each scan greys the trigger marker when it starts.
        int scans = 0;
        connect(Form4->CheckBox1, &QCheckBox::stateChanged, this,
                [&](int state) { scans += state == Qt::PartiallyChecked; });
        MinimiseAndRestore restore(Form4, way);
        bool restoredDuringScan = false;
        restore.beforeRestore = [&] {
            restoredDuringScan = scans == 1 && Form4->CheckBox3->checkState() != Qt::Checked;
        };
        QPoint place;
        QTimer during;
        Repeat(during, [&] {
            if (place.isNull()) {
                if (scans == 0 || !OnScreen(Form4))
                    return false;
                // Out of the centre, so that a second centring would show.
                Form4->move(Form4->pos() + QPoint(-40, 30));
                place = Form4->pos();
            }
            return restore.step();
        });
        WalkToLoadingDialog(user_, path("big.map"), true);
        QTRY_VERIFY_WITH_TIMEOUT(restore.done(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(Form4->Button1->isEnabled(), 60000);
        QTest::qWait(100);
        QVERIFY2(restoredDuringScan, "the map must keep the scan busy while the window comes back");
        QCOMPARE(scans, 1);
        QCOMPARE(shows.programShows, 1);
        QCOMPARE(shows.systemShows, 1);
        const QByteArray skeleton = Form1->SynEdit1->bytes();
        QCOMPARE(skeleton.count("// Ai Script Level\r\n"), 1);
        QCOMPARE(skeleton.count("\ttrigger trigger_0\r\n"), 1);
        QCOMPARE(skeleton.count("\r\nsoldier_4999\r\n"), 1);
        QCOMPARE(Form4->CheckBox1->checkState(), Qt::Checked);
        QCOMPARE(Form4->CheckBox2->checkState(), Qt::Checked);
        QCOMPARE(Form4->CheckBox3->checkState(), Qt::Checked);
        QCOMPARE(Form4->ListBox1.size(), std::size_t(5000));
        QVERIFY(!Form4->Timer1->isActive());
        QCOMPARE(Form4->pos(), place);
        QVERIFY(user_.errors.isEmpty());
        QVERIFY(Click(Form4->Button1));
        QTRY_COMPARE(ScriptFileName, path("big.ai"));
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
    }

    // The main window minimised and restored after a new script: the hidden
    // loading dialog stays hidden and starts nothing; the main window keeps
    // its place and everything it shows.
    void mainWindowAfterANewScript_data() { AddWays(); }
    void mainWindowAfterANewScript() {
        QFETCH(Way, way);
        WalkToLoadingDialog(user_, path("small.map"), true);
        QTRY_VERIFY(Form4->Button1->isEnabled());
        QVERIFY(Click(Form4->Button1));
        QTRY_VERIFY(OnScreen(Form1));
        const ShowLog mainShows(Form1);
        const ShowLog loadingShows(Form4);
        Form1->move(Form1->pos() + QPoint(25, -15));
        const QPoint place = Form1->pos();
        const QByteArray skeleton = Form1->SynEdit1->bytes();
        const QStringList menu = MenuTree(Form1->PopupMenu1);
        MinimiseAndRestore restore(Form1, way);
        QTimer steps;
        Repeat(steps, [&] { return restore.step(); });
        QTRY_VERIFY(restore.done());
        QTest::qWait(100);
        QCOMPARE(mainShows.programShows, 0);
        QCOMPARE(mainShows.systemShows, 1);
        QCOMPARE(loadingShows.programShows + loadingShows.systemShows, 0);
        QVERIFY(!Form4->isVisible());
        QVERIFY(!Form4->Timer1->isActive());
        QCOMPARE(Form4->CheckBox2->checkState(), Qt::Checked);
        QCOMPARE(Form1->pos(), place);
        QCOMPARE(Form1->SynEdit1->bytes(), skeleton);
        QCOMPARE(MenuTree(Form1->PopupMenu1), menu);
        QCOMPARE(ScriptFileName, path("small.ai"));
        QVERIFY(user_.errors.isEmpty());
    }

    // The wizard minimised and restored on its second page keeps the page,
    // the enabled Next and its place.
    void wizardOnItsFilesPage_data() { AddWays(); }
    void wizardOnItsFilesPage() {
        QFETCH(Way, way);
        WalkToFilesPage(user_, path("small.map"));
        if (QTest::currentTestFailed())
            return;
        const ShowLog shows(Form3);
        Form3->move(Form3->pos() + QPoint(30, 20));
        const QPoint place = Form3->pos();
        MinimiseAndRestore restore(Form3, way);
        QTimer steps;
        Repeat(steps, [&] { return restore.step(); });
        QTRY_VERIFY(restore.done());
        QTest::qWait(100);
        QCOMPARE(shows.systemShows, 1);
        QCOMPARE(Form3->PageControl1->currentWidget(), Form3->Files);
        QVERIFY(Form3->Button2->isEnabled());
        QCOMPARE(Form3->Edit1->text(), path("small.map"));
        QCOMPARE(Form3->pos(), place);
        // Still the same road: Next leads on to the Finish page.
        QVERIFY(Click(Form3->Button2));
        QTRY_COMPARE(Form3->PageControl1->currentWidget(), Form3->Finish);
    }

    // The confirmation minimised and restored while it asks keeps the focus
    // where the user left it and its place; the answer still counts.
    void confirmationWhileItAsks_data() { AddWays(); }
    void confirmationWhileItAsks() {
        QFETCH(Way, way);
        const ShowLog shows(Form2);
        MinimiseAndRestore restore(Form2, way);
        QPoint place;
        bool noKeptFocus = false;
        QTimer during;
        Repeat(during, [&] {
            if (place.isNull()) {
                if (!OnScreen(Form2))
                    return false;
                Form2->RzButton2->setFocus();
                Form2->move(Form2->pos() + QPoint(20, 20));
                place = Form2->pos();
                return false;
            }
            if (!restore.step())
                return false;
            noKeptFocus = Form2->RzButton2->hasFocus() && Form2->pos() == place;
            Form2->RzButton2->click();
            return true;
        });
        Form1->SynEdit1->replaceSelectionText("x");
        QVERIFY(Click(Form1->RzButton3));
        QTRY_VERIFY(OnScreen(Form3));
        QVERIFY(restore.done());
        QCOMPARE(shows.programShows, 1);
        QCOMPARE(shows.systemShows, 1);
        QVERIFY(noKeptFocus);
        // "No" proceeded: the wizard is up, nothing was saved.
        QVERIFY(MayProceed);
        QVERIFY(ScriptFileName.isEmpty());
    }
};

QTEST_MAIN(ShowTest)
#include "ShowTest.moc"
