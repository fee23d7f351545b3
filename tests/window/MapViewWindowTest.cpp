#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "mapview/MapView.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QAction>
#include <QDockWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::test;

namespace {

// The tests' own settings file, as the window reads it.
bool MapViewRemembered() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmo"),
                     QStringLiteral("velmo"))
        .value(QStringLiteral("view/mapView"), false)
        .toBool();
}

} // namespace

// The map view in the real main window: shown by its key, fed the map Open
// Map reads, answering clicks, the wheel and keys that come through the X
// server.
class MapViewWindowTest : public QObject {
    Q_OBJECT

    User user_;

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void init() { QVERIFY(user_.openWindows()); }
    void cleanup() { user_.closeWindows(); }

    void throughTheServer() {
        Form1->openMapNamed(QStringLiteral(VELMO_FIXTURES "/maps/small.map"));
        QVERIFY(QTest::qWaitFor([] { return Form1->mapEntities() != nullptr; }, 10000));
        QVERIFY(!Form1->MapDock1->isVisible());
        // Ctrl+M in the window shows the pane, and the setting remembers it.
        // Shortcuts need the active window, which no window manager makes.
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QVERIFY(Click(Form1->SynEdit1));
        QVERIFY(RunTool("xdotool", {"key", "ctrl+m"}));
        QVERIFY(QTest::qWaitFor([] { return Form1->MapDock1->isVisible(); }, 5000));
        QVERIFY(MapViewRemembered());
        velmo::MapView* view = Form1->mapPane()->view();
        QVERIFY(QTest::qWaitFor([view] { return view->geometryReady(); }, 5000));
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTest::qWait(50);

        // A click on soldier2 (entity 3) tells its entity.
        QSignalSpy clicked(view, &velmo::MapView::markClicked);
        const QPoint soldier = view->markPosition(3)->toPoint();
        QVERIFY(ClickAt(view, soldier));
        QVERIFY(QTest::qWaitFor([&] { return clicked.count() == 1; }, 5000));
        QCOMPARE(clicked.at(0).at(0).value<std::size_t>(), std::size_t(3));

        // The wheel there zooms in about it.
        const double scale = view->transform().scale;
        QVERIFY(RunTool("xdotool", {"click", "4"}));
        QVERIFY(QTest::qWaitFor([&] { return view->transform().scale > scale; }, 5000));
        QVERIFY((view->markPosition(3)->toPoint() - soldier).manhattanLength() <= 2);

        // Keys: the front view, then Home fits.
        QVERIFY(RunTool("xdotool", {"key", "2"}));
        QVERIFY(QTest::qWaitFor(
            [&] { return view->transform().projection == velmo::Projection::Front; }, 5000));
        QVERIFY(RunTool("xdotool", {"key", "1", "Home"}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return view->transform().projection == velmo::Projection::Top &&
                       view->transform().scale == scale;
            },
            5000));
        // The frame painted in the window took its time.
        QVERIFY(view->lastPaintMs() > 0);

        // Ctrl+M again hides it, remembered too.
        QVERIFY(RunTool("xdotool", {"key", "ctrl+m"}));
        QVERIFY(QTest::qWaitFor([] { return !Form1->MapDock1->isVisible(); }, 5000));
        QVERIFY(!MapViewRemembered());
    }
};

QTEST_MAIN(MapViewWindowTest)
#include "MapViewWindowTest.moc"
