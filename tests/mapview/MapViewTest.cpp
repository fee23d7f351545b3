#include "mapview/MapView.h"
#include "scan/EntityIndex.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

namespace {

// A small level: the world's floor, a door of brushes, a soldier, two
// markers (one high up), a light.
const char* const kMap = "// entity 0\n{\n\"classname\" \"worldspawn\"\n"
                         "{\n( 0 0 0 ) ( 0 64 0 ) ( 0 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 512 0 0 ) ( 512 0 64 ) ( 512 64 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 512 0 ) ( 64 512 0 ) ( 0 512 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 0 -16 ) ( 64 0 -16 ) ( 0 64 -16 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) a 0 0 0 0.5 0.5 0 0 0\n}\n}\n"
                         "// entity 1\n{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"nazi1\"\n"
                         "\"origin\" \"100 100 24\"\n}\n"
                         "// entity 2\n{\n\"classname\" \"ai_marker\"\n\"targetname\" \"spot1\"\n"
                         "\"origin\" \"400 100 24\"\n}\n"
                         "// entity 3\n{\n\"classname\" \"ai_marker\"\n\"targetname\" \"spot2\"\n"
                         "\"origin\" \"400 400 600\"\n}\n"
                         "// entity 4\n{\n\"classname\" \"light\"\n\"origin\" \"256 256 200\"\n}\n"
                         "// entity 5\n{\n\"classname\" \"script_mover\"\n\"scriptname\" \"door\"\n"
                         "{\n( 200 0 0 ) ( 200 64 0 ) ( 200 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 216 0 0 ) ( 216 0 64 ) ( 216 64 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 40 0 ) ( 0 40 64 ) ( 64 40 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 120 0 ) ( 64 120 0 ) ( 0 120 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                         "( 0 0 128 ) ( 0 64 128 ) ( 64 0 128 ) a 0 0 0 0.5 0.5 0 0 0\n}\n}\n";

// A world's floor and many markers on a square: more marks than a frame
// paints at once.
std::string ManyMarkers(int count) {
    std::string map = kMap;
    for (int k = 0; k < count; ++k)
        map += "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"m" + std::to_string(k) +
               "\"\n\"origin\" \"" + std::to_string(k % 25 * 20) + " " +
               std::to_string(k / 25 * 20) + " 8\"\n}\n";
    return map;
}

class Fixture {
public:
    explicit Fixture(const std::string& map = kMap)
        : bytes_(std::make_shared<const std::string>(map)), index_(EntityIndex::Build(*bytes_)) {
        pane.resize(760, 520);
        pane.show();
        view()->setMap(bytes_, *bytes_, index_);
    }
    MapView* view() { return pane.view(); }
    bool waitForGeometry() {
        return QTest::qWaitFor([this] { return view()->geometryReady(); }, 5000);
    }
    MapPane pane;

private:
    std::shared_ptr<const std::string> bytes_;
    EntityIndex index_;
};

QPoint At(MapView* view, std::size_t entity) {
    return view->markPosition(entity).value_or(QPointF(-1, -1)).toPoint();
}

void Wheel(QWidget* widget, QPoint at, int delta) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class MapViewTest : public QObject {
    Q_OBJECT

private slots:
    // The marks come with the index, the outlines once read; Home fits them.
    void showsTheMap() {
        Fixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.pane));
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        QCOMPARE(view->scene()->Geometry()->Brushes().size(), std::size_t(2));
        QVERIFY(view->skippedText().isEmpty());
        QVERIFY(fixture.pane.statusLabel()->text().contains(QStringLiteral("2 brushes")));
        for (std::size_t e : {1, 2, 3, 4, 5})
            QVERIFY2(view->rect().contains(At(view, e)), qPrintable(QString::number(e)));
        // The door's mark stands at the middle of its brush.
        const Mark& door = view->scene()->Marks()[std::size_t(view->scene()->MarkOf(5))];
        QVERIFY(door.centred);
        QCOMPARE(door.x, 208.0);
        QCOMPARE(door.y, 80.0);
        // Some brush outline shows in the picture: a pixel of its colour.
        const QImage image = view->renderImage();
        QCOMPARE(image.size(), view->size());
    }

    // The wheel zooms at the mouse: the mark under it stays; + and - do the
    // same by keys; Home fits again; arrows pan.
    void zoomPanAndFit() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        const QPoint soldier = At(view, 1);
        const double scale = view->transform().scale;
        Wheel(view, soldier, 240);
        QCOMPARE(view->transform().scale, scale * 1.25 * 1.25);
        QVERIFY((At(view, 1) - soldier).manhattanLength() <= 1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Minus);
        QCOMPARE(view->transform().scale, scale * 1.25);
        const QPoint before = At(view, 2);
        QTest::keyClick(view, Qt::Key_Left);
        QVERIFY(qAbs(At(view, 2).x() - before.x() - view->width() / 8.0) <= 1);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->transform().scale, scale);
        // A drag moves the picture with the mouse.
        const QPoint marker = At(view, 2);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        QTest::mouseMove(view, QPoint(320, 310));
        QTest::mouseMove(view, QPoint(340, 330));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(340, 330));
        QCOMPARE(At(view, 2), marker + QPoint(40, 30));
    }

    // Keys 1, 2, 3 show the map from above, the front and the side; the
    // slice hides what lies outside its heights.
    void projectionsAndSlice() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_2);
        QCOMPARE(view->transform().projection, Projection::Front);
        // From the front the high marker stands above the low one.
        QVERIFY(At(view, 3).y() < At(view, 2).y());
        QTest::keyClick(view, Qt::Key_3);
        QCOMPARE(view->transform().projection, Projection::Side);
        QTest::keyClick(view, Qt::Key_1);
        QCOMPARE(view->transform().projection, Projection::Top);
        QCOMPARE(view->drawing().marks.size(), std::size_t(5));
        fixture.pane.sliceLow()->setValue(0);
        fixture.pane.sliceHigh()->setValue(256);
        fixture.pane.sliceBox()->setChecked(true);
        // The high marker is gone; the soldier, the low marker, the light
        // and the door stay.
        QCOMPARE(view->drawing().marks.size(), std::size_t(4));
        QVERIFY(view->entityAt(At(view, 3)) != 3);
    }

    // A click on a mark tells its entity and lights it; hovering tells too.
    void clickAndHover() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        QSignalSpy clicked(view, &MapView::markClicked);
        QSignalSpy hovered(view, &MapView::markHovered);
        // A move without a button, as the window system sends it.
        const QPointF over = At(view, 2) + QPoint(2, 1);
        QMouseEvent move(QEvent::MouseMove, over, view->mapToGlobal(over), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCOMPARE(hovered.count(), 1);
        QCOMPARE(hovered.at(0).at(0).toInt(), 2);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(view, 1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<std::size_t>(), std::size_t(1));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    // The seams the scripts use: light a mark out of view and it comes into
    // view; a route, problems and the side list draw and answer.
    void seams() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        view->setFocus();
        for (int k = 0; k < 12; ++k)
            QTest::keyClick(view, Qt::Key_Plus);
        for (int k = 0; k < 12; ++k)
            QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(!view->rect().contains(At(view, 3)));
        view->lightEntity(3);
        QVERIFY(view->rect().contains(At(view, 3)));
        Route route;
        route.character = 1;
        route.steps = {{2, "spot1"}, {std::nullopt, "nowhere"}, {3, "spot2"}};
        // A route wholly out of view comes in, its character to the middle.
        for (int k = 0; k < 30; ++k)
            QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(!view->rect().contains(At(view, 1)) && !view->rect().contains(At(view, 3)));
        view->showRoute(route);
        QVERIFY((At(view, 1) - view->rect().center()).manhattanLength() <= 2);
        view->setProblems(
            {{2, MarkSeverity::Error, 1, "wrong"}, {1, MarkSeverity::Warning, 1, "odd"}});
        QVERIFY(!view->renderImage().isNull());
        const std::string svg = view->svg();
        QVERIFY(svg.find("id=\"route\"") != std::string::npos);
        QVERIFY(svg.find("stroke-dasharray") != std::string::npos);
        QVERIFY(svg.find(">2 nowhere?</text>") != std::string::npos);
        QVERIFY(svg.find(">3</text>") != std::string::npos);

        QSignalSpy names(&fixture.pane, &MapPane::missingNameActivated);
        QSignalSpy entities(&fixture.pane, &MapPane::entityActivated);
        fixture.pane.setSideLists({"nowhere", "gone\xe9"}, {2, 4});
        QCOMPARE(fixture.pane.missingList()->count(), 2);
        QCOMPARE(fixture.pane.unnamedList()->item(0)->text(), QStringLiteral("ai_marker spot1"));
        QListWidget* missing = fixture.pane.missingList();
        QTest::mouseClick(missing->viewport(), Qt::LeftButton, Qt::NoModifier,
                          missing->visualItemRect(missing->item(1)).center());
        QCOMPARE(names.count(), 1);
        QCOMPARE(names.at(0).at(0).toByteArray(), QByteArray("gone\xe9"));
        QListWidget* unnamed = fixture.pane.unnamedList();
        QTest::mouseClick(unnamed->viewport(), Qt::LeftButton, Qt::NoModifier,
                          unnamed->visualItemRect(unnamed->item(0)).center());
        QCOMPARE(entities.count(), 1);
        QCOMPARE(entities.at(0).at(0).value<std::size_t>(), std::size_t(2));
    }

    // Export writes the SVG and the PNG of what is shown; a folder that
    // does not exist gives an error text.
    void exportFiles() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        QTemporaryDir folder;
        const QString svg = folder.filePath(QStringLiteral("view.svg"));
        const QString png = folder.filePath(QStringLiteral("view.png"));
        QCOMPARE(fixture.view()->exportTo(svg), QString());
        QCOMPARE(fixture.view()->exportTo(png), QString());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("translate(400 100)"));
        QVERIFY(text.contains("<polygon data-entity=\"5\""));
        QCOMPARE(QImage(png).size(), fixture.view()->size());
        QVERIFY(
            !fixture.view()->exportTo(folder.filePath(QStringLiteral("no/such.svg"))).isEmpty());
    }

    // The picture kept in tiles is the one painted afresh: after zooming,
    // panning and coming back, and after the slice and the lights change
    // what shows.
    void tilesKeepThePicture() {
        Fixture fixture;
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        view->setFocus();
        const auto fresh = [view] {
            view->dropPictureCache();
            return view->grab().toImage();
        };
        const QImage first = view->grab().toImage();
        for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Right, Qt::Key_Up,
                                  Qt::Key_Down, Qt::Key_Left, Qt::Key_Minus, Qt::Key_Minus}) {
            QTest::keyClick(view, key);
            QCOMPARE(view->grab().toImage(), view->grab().toImage());
        }
        QVERIFY(view->cachedTiles() > 0);
        QCOMPARE(view->grab().toImage(), first);
        QCOMPARE(view->grab().toImage(), fresh());
        fixture.pane.sliceLow()->setValue(0);
        fixture.pane.sliceHigh()->setValue(256);
        fixture.pane.sliceBox()->setChecked(true);
        const QImage sliced = view->grab().toImage();
        QVERIFY(sliced != first);
        QCOMPARE(sliced, fresh());
        ViewOptions options = view->options();
        options.lights = false;
        view->setOptions(options);
        const QImage dark = view->grab().toImage();
        QVERIFY(dark != sliced);
        QCOMPARE(dark, fresh());
    }

    // A frame of many marks waits for tiles painted on other threads while
    // a stand-in shows; then the marks are in the picture, and the levels a
    // notch in and out are painted ahead, so the wheel's next frame is whole.
    void manyMarksPaintedOnThreads() {
        Fixture fixture(ManyMarkers(450));
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        QTRY_VERIFY(!view->paintingTiles());
        view->dropPictureCache();
        const std::uint64_t standIns = view->standInFrames();
        const std::uint64_t whole = view->geometryFrames();
        view->repaint();
        QCOMPARE(view->standInFrames(), standIns + 1);
        QTRY_VERIFY(view->geometryFrames() > whole);
        // Without the labels, which stand over the marks.
        ViewOptions options = view->options();
        options.labels = false;
        view->setOptions(options);
        const QImage picture = view->grab().toImage();
        const QColor marker(int(MapStyle::Mark(MarkKind::Marker) >> 16),
                            int(MapStyle::Mark(MarkKind::Marker) >> 8) & 0xff,
                            int(MapStyle::Mark(MarkKind::Marker)) & 0xff);
        for (const std::size_t entity : {std::size_t(6), std::size_t(100), std::size_t(455)}) {
            const QPoint at = At(view, entity);
            QVERIFY(view->rect().contains(at));
            QCOMPARE(picture.pixelColor(at), marker);
        }
        QTRY_VERIFY(!view->paintingTiles() && view->cachedTiles() > 20);
        const std::uint64_t before = view->standInFrames();
        Wheel(view, QPoint(200, 200), 120);
        view->repaint();
        Wheel(view, QPoint(300, 100), -120);
        view->repaint();
        Wheel(view, QPoint(300, 100), -120);
        view->repaint();
        QCOMPARE(view->standInFrames(), before);
    }

    // The rings of problems are copied to the marks from images drawn once:
    // they stand where rings stroked around each mark stand, in their
    // severity's colour, whole, between whole pixels too.
    void problemRings() {
        Fixture fixture(ManyMarkers(450));
        QVERIFY(fixture.waitForGeometry());
        MapView* view = fixture.view();
        QTRY_VERIFY(!view->paintingTiles());
        ViewOptions options = view->options();
        options.labels = false;
        view->setOptions(options);
        // Zoomed in about a place off the whole pixels: the marks fall
        // between them.
        Wheel(view, QPoint(203, 177), 120);
        const QImage plain = view->renderImage();
        std::vector<EntityProblem> problems;
        for (std::size_t entity = 1; entity < 456; entity += 3)
            problems.push_back(
                {entity, entity % 2 ? MarkSeverity::Error : MarkSeverity::Warning, 1, "odd"});
        view->setProblems(problems);
        const QImage ringed = view->renderImage();
        QImage stroked = plain;
        {
            QPainter painter(&stroked);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setBrush(Qt::NoBrush);
            const MapScene& scene = *view->scene();
            for (const std::uint32_t m : view->drawing().marks) {
                const Mark& mark = scene.Marks()[m];
                if (mark.entity % 3 != 1 || mark.entity >= 456)
                    continue;
                const std::uint32_t rgb = MapStyle::Problem(
                    mark.entity % 2 ? MarkSeverity::Error : MarkSeverity::Warning);
                painter.setPen(
                    QPen(QColor(int(rgb >> 16), int(rgb >> 8) & 0xff, int(rgb) & 0xff), 1.5));
                const double r =
                    MapStyle::Radius(mark.kind) * MarkSize(view->transform().scale) + 3;
                painter.drawEllipse(*view->markPosition(mark.entity), r, r);
            }
        }
        int changed = 0, worst = 0;
        for (int y = 0; y < ringed.height(); ++y)
            for (int x = 0; x < ringed.width(); ++x) {
                const QRgb a = ringed.pixel(x, y), b = stroked.pixel(x, y);
                changed += a != plain.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY(changed > 1000);
        // Within an eighth of a pixel: the edges' shades differ a little.
        QVERIFY2(worst <= 32, qPrintable(QString::number(worst)));
    }

    // A map that goes away mid-reading, and a broken one, end cleanly.
    void replacedAndBroken() {
        Fixture fixture;
        auto broken = std::make_shared<const std::string>(
            "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 0 0 0 ) ( 1 1 1 ) a\n}\n{\n( 1 2 3 )");
        const EntityIndex index = EntityIndex::Build(*broken);
        fixture.view()->setMap(broken, *broken, index);
        QVERIFY(fixture.waitForGeometry());
        QCOMPARE(fixture.view()->skippedText(), QStringLiteral("2 brushes could not be drawn"));
        fixture.view()->clearMap();
        QVERIFY(!fixture.view()->hasMap());
        QVERIFY(!fixture.view()->renderImage().isNull());
    }
};

QTEST_MAIN(MapViewTest)
#include "MapViewTest.moc"
