#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "core/Repeats.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "scan/MapLines.h"
#include "tests/scan/RecordingFrontEnd.h"
#include "tests/scan/ReferenceScanner.h"
#include "tests/support/Windows.h"
#include "tests/window/BigMap.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmo::test;

namespace {

constexpr int kTriggers = 5000;
constexpr int kAis = 5000;

// Holds the reading of a map on its thread until released (20 s at the
// most: a reading on the window's own thread would hold the window too).
class HeldReading {
public:
    HeldReading() {
        velmo::SetMapReadSeam([this](std::string_view) {
            held_ = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!released_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            held_ = false;
        });
    }
    ~HeldReading() {
        release();
        velmo::SetMapReadSeam({});
    }
    // The reading waits now.
    bool held() const { return held_; }
    void release() { released_ = true; }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
};

// Each text the status pane shows, once, in order.
class StatusTexts {
public:
    StatusTexts() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
        timer_.start();
        look();
    }
    QStringList texts;

private:
    void look() {
        const QString text = Form1->RzStatusPane3->text();
        if (texts.isEmpty() || texts.back() != text)
            texts << text;
    }
    QTimer timer_;
};

// The names' submenu entries as the menu shows them: each name once.
QStringList Entries(const std::vector<std::string>& names) {
    QStringList entries;
    const std::vector<bool> first = velmo::FirstOccurrences(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (first[i])
            entries << "  " + QString::fromStdString(names[i]);
    return entries;
}

} // namespace

// Open Map of a big map on the real main window: the map is read on other
// threads while the window goes on answering the user, the status tells the
// steps in their order, and the lists, menus and completion lists are those
// of the step-by-step reference scanner.
class OpenMapWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    User user_;
    QByteArray map_;

    QString path() const { return folder_.filePath("big.map"); }

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(folder_.isValid());
        map_ = BigMap(kTriggers, kAis, 20000);
        QVERIFY(WriteAll(path(), map_));
    }
    void init() { QVERIFY(user_.openWindows()); }
    void cleanup() { user_.closeWindows(); }

    void openMapOfABigMap() {
        const HeldReading reading;
        const StatusTexts status;
        const PressLog presses(Form1->SynEdit2->viewport());
        // While the map is being read, the user clicks into the level
        // script's editor: the click is answered before the reading ends.
        bool clicked = false;
        bool answered = false;
        QString statusMeanwhile;
        bool openMapOffMeanwhile = false;
        QTimer whileReading;
        whileReading.setInterval(5);
        connect(&whileReading, &QTimer::timeout, this, [&] {
            if (clicked || !reading.held())
                return;
            clicked = true;
            QVERIFY(Click(Form1->SynEdit2));
            answered =
                QTest::qWaitFor([&] { return presses.presses == 1; }, 10000) && reading.held();
            statusMeanwhile = Form1->RzStatusPane3->text();
            openMapOffMeanwhile = !Form1->Button1->isEnabled();
            const_cast<HeldReading&>(reading).release();
        });
        whileReading.start();
        user_.choose(path());
        QVERIFY(Click(Form1->Button1));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->RzStatusPane3->text(), QString("Idle"), 60000);
        QVERIFY(clicked);
        QVERIFY(answered);
        QCOMPARE(statusMeanwhile, QString("Loading of the list of triggers..."));
        QVERIFY(openMapOffMeanwhile);
        QTRY_COMPARE(status.texts, (QStringList{"", "Loading of the list of triggers...",
                                                "Loading of the list of ai's...", "Idle"}));

        // The lists are the reference scanner's on the same bytes.
        RecordingFrontEnd reference;
        reference.lines = velmo::SplitMapLines(ToString(map_));
        velmo::reference::ReferenceScanner(reference).ScanMap();
        QCOMPARE(Form1->ListBox1.size(), std::size_t(kTriggers));
        QCOMPARE(Form1->ListBox2.size(), std::size_t(kAis));
        QVERIFY(Form1->ListBox1 == reference.triggers);
        QVERIFY(Form1->ListBox2 == reference.ais);
        QVERIFY(Form1->triggers->items() == reference.triggers);
        QVERIFY(Form1->ai->items() == reference.ais);

        // The submenus get every entry after "Idle"; the window answers
        // meanwhile too.
        const PressLog later(Form1->SynEdit2->viewport());
        QVERIFY(Click(Form1->SynEdit2));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->contextMenuFilled(), 60000);
        QTRY_COMPARE(later.presses, 1);
        const QStringList expected = QStringList{"Ai_Trigger  "} + Entries(reference.triggers) +
                                     QStringList{"alertentity  "} + Entries(reference.ais);
        QCOMPARE(MenuTree(Form1->PopupMenu1), expected);
        QTRY_VERIFY(Form1->mapEntities());
        QCOMPARE(Form1->mapEntities()->size(), std::size_t(1 + kTriggers + kAis));
        QVERIFY(Form1->Button1->isEnabled());
        QVERIFY(user_.errors.isEmpty());
    }

    // Open Map again while the first one's entries are still being made:
    // the menu starts empty and ends as the second map gives it.
    void openMapAgainWhileTheMenuFills() {
        user_.choose(path());
        QVERIFY(Click(Form1->Button1));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->RzStatusPane3->text(), QString("Idle"), 60000);
        const QString small = QDir(folder_.path()).filePath("small.map");
        QVERIFY(WriteAll(small, BigMap(2, 3)));
        user_.choose(small);
        QVERIFY(Click(Form1->Button1));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ListBox2.size(), std::size_t(3), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->contextMenuFilled(), 60000);
        QCOMPARE(MenuTree(Form1->PopupMenu1),
                 (QStringList{"Ai_Trigger  ", "  trigger_0", "  trigger_1", "alertentity  ",
                              "  soldier_0", "  soldier_1", "  soldier_2"}));
        QVERIFY(user_.errors.isEmpty());
    }
};

QTEST_MAIN(OpenMapWindowTest)
#include "OpenMapWindowTest.moc"
