#include "app/Application.h"
#include "app/Globals.h"
#include "app/MapViewLinks.h"
#include "app/Unit1.h"
#include "core/FileBytes.h"
#include "editing/ScriptEditor.h"
#include "mapview/MapView.h"
#include "scan/EntityIndex.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::test;

namespace {

int CaretLine(ScriptEditor* editor) {
    const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    return int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret)) + 1;
}

// Clicks through the server into `word` of the editor's text, after the
// first `context`.
bool ClickOnWord(ScriptEditor* editor, const QByteArray& context, const QByteArray& word) {
    const QByteArray text = editor->bytes();
    const qsizetype at = text.indexOf(word, text.indexOf(context));
    if (at < 0)
        return false;
    editor->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(at),
                          long(at));
    const auto position = static_cast<unsigned long>(at + 1);
    const int x =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(position)));
    const int y =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(position)));
    const int height = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL, 0L));
    return ClickAt(editor->viewport(), QPoint(x + 1, y + height / 2));
}

// The entity of the map with that ainame or targetname.
std::size_t Entity(const velmo::EntityIndex& map, std::string_view name) {
    for (std::size_t e = 0; e < map.size(); ++e)
        if (map.Value(e, velmo::EntityIndex::Key::Ainame) == name ||
            map.Value(e, velmo::EntityIndex::Key::Targetname) == name)
            return e;
    return map.size();
}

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
    QTemporaryDir folder_;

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

    // The links to the scripts through the server, on the routes pair and
    // its map: a click on a mark goes to the block, a click on a name lights
    // its mark, the route of the event clicked into is in the exported SVG
    // with its arrows' ends at the map's origins, a row of the side list
    // goes to its line.
    void linksThroughTheServer() {
        for (const char* suffix : {".ai", ".script", ".map"})
            QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/routes") + suffix,
                                folder_.filePath(QStringLiteral("routes") + suffix)));
        const std::string mapBytes =
            velmo::ReadFileBytes(folder_.filePath("routes.map").toStdString());
        const velmo::EntityIndex map = velmo::EntityIndex::Build(mapBytes);
        Form1->MapView1->setChecked(true);
        Form1->openScriptNamed(folder_.filePath("routes.ai"));
        velmo::MapView* view = Form1->mapPane()->view();
        QVERIFY(QTest::qWaitFor([view] { return view->geometryReady(); }, 10000));
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The whole window on the screen, the pane at its first width.
        QTest::qWait(50);
        Form1->setGeometry(0, 0, 1260, 860);

        QVERIFY(QTest::qWaitFor(
            [] {
                QWidget* list = Form1->mapPane()->missingList();
                return list->mapToGlobal(list->rect().bottomRight()).x() < 1280;
            },
            5000));
        QVERIFY(QTest::qWaitFor([] { return !Form1->mapLinks().sideListsPending(); }, 10000));
        QTest::qWait(50);

        // The guard's mark: its block.
        QVERIFY(ClickAt(view, view->markPosition(Entity(map, "guard"))->toPoint()));
        QVERIFY(QTest::qWaitFor([] { return CaretLine(Form1->SynEdit1) == 16; }, 5000));

        // A marker's name in the script: its mark lit.
        QVERIFY(ClickOnWord(Form1->SynEdit1, "crouchtomarker", "post_3"));
        QVERIFY(
            QTest::qWaitFor([&] { return view->overlays().lit == Entity(map, "post_3"); }, 5000));

        // Into the guard's spawn: its route, exported as the user does.
        QVERIFY(ClickOnWord(Form1->SynEdit1, "wait 500", "500"));
        QVERIFY(QTest::qWaitFor([view] { return view->overlays().route.steps.size() == 4; }, 5000));
        const QString svgPath = folder_.filePath("route.svg");
        user_.choose(svgPath);
        Form1->ExportMapView1->trigger();
        const QString svg = QString::fromUtf8(ReadAll(svgPath));
        const qsizetype start = svg.indexOf("<g id=\"route\"");
        QVERIFY(start >= 0);
        const QString route = svg.mid(start, svg.indexOf("</g>", start) - start);
        const QRegularExpression arrow(
            QStringLiteral("d=\"M([^ \"]+) ([^L\"]+)L([^ \"]+) ([^\"]+)\""));
        const QRegularExpression broken(
            QStringLiteral("stroke-dasharray=\"[^\"]*\" d=\"M([^ \"]+) ([^l\"]+)l"));
        QList<QPointF> ends;
        for (auto it = arrow.globalMatch(route); it.hasNext();) {
            const QRegularExpressionMatch found = it.next();
            ends << QPointF(found.captured(1).toDouble(), found.captured(2).toDouble())
                 << QPointF(found.captured(3).toDouble(), found.captured(4).toDouble());
        }
        const auto origin = [&](std::string_view name) {
            const velmo::EntityIndex::Point point = *map.Origin(Entity(map, name));
            return QPointF(point.x, point.y);
        };
        QCOMPARE(ends, (QList<QPointF>{origin("guard"), origin("post_1"), origin("post_1"),
                                       origin("post_2"), origin("post_2"), origin("post_3")}));
        const QRegularExpressionMatch missing = broken.match(route);
        QVERIFY(missing.hasMatch());
        QCOMPARE(QPointF(missing.captured(1).toDouble(), missing.captured(2).toDouble()),
                 origin("post_2"));
        QVERIFY(svg.contains(QStringLiteral(">3 post_9?</text>")));

        // The side list's row of the missing marker: its line.
        QListWidget* names = Form1->mapPane()->missingList();
        QCOMPARE(names->item(0)->text(), QStringLiteral("post_9"));
        QVERIFY(ClickAt(names->viewport(), names->visualItemRect(names->item(0)).center()));
        QVERIFY(QTest::qWaitFor([] { return CaretLine(Form1->SynEdit1) == 28; }, 5000));
    }
};

QTEST_MAIN(MapViewWindowTest)
#include "MapViewWindowTest.moc"
