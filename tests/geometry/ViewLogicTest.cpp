/*
 * Checks the arithmetic and the choices behind the drawn map, with no window open. The tests of
 * zoom, fit, grid and tiles use a ViewTransform alone. The others turn map text into an
 * EntityIndex, build a MapScene from it and let Pick choose the marks and labels for a view. What
 * Pick returns is then examined directly or handed on to HitMark or WriteSvg, so the same scene
 * and view must be passed to those calls as were passed to Pick.
 */
#include "geometry/ViewLogic.h"
#include "geometry/SvgWriter.h"
#include "scan/EntityIndex.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <random>

using namespace velmo;

namespace {

EntityIndex Index(const QByteArray& map) {
    return EntityIndex::Build(std::string_view(map.constData(), std::size_t(map.size())));
}

// Reads a map from the fixture directory that the build passes in as VELMO_FIXTURES. A file that
// cannot be opened gives an empty array and no message here, so the trouble shows only in the
// checks of the test that asked for it.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(VELMO_FIXTURES "/maps/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The centre and the projection keep their defaults; a test that needs others sets them on the
// returned view.
ViewTransform View(double scale, double width = 400, double height = 300) {
    ViewTransform view;
    view.scale = scale;
    view.width = width;
    view.height = height;
    return view;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is no test:
// it fills the table for its namesake, which then runs once per row.
class ViewLogicTest : public QObject {
    Q_OBJECT

private slots:
    // The world point under the mouse stays there as the view zooms; a pan
    // moves the picture by the pixels dragged.
    void zoomAndPan() {
        ViewTransform view = View(0.5);
        view.centreU = 100;
        view.centreV = -40;
        // Taken before the zoom, because ZoomAt changes the view in place.
        const std::array<double, 2> before = view.ToWorld(30, 250);
        view.ZoomAt(30, 250, 1.25);
        const std::array<double, 2> after = view.ToWorld(30, 250);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[1]);
        // The factor multiplies the present scale: 0.5 * 1.25 = 0.625.
        QCOMPARE(view.scale, 0.625);
        const std::array<double, 2> at = view.ToScreen(0, 0);
        view.Pan(12, -7);
        const std::array<double, 2> moved = view.ToScreen(0, 0);
        QCOMPARE(moved[0], at[0] + 12);
        QCOMPARE(moved[1], at[1] - 7);
        // A factor far too large ends at the upper limit exactly instead of overflowing the range.
        view.ZoomAt(0, 0, 1e9);
        QCOMPARE(view.scale, ViewTransform::kMaxScale);
    }

    // The box built below measures 1000 by 200 by 200 units and the view 400 by 300 pixels. From
    // above, the width allows 400 * 0.92 / 1000 = 0.368 and the height 300 * 0.92 / 200 = 1.38;
    // the smaller must win or the box would stick out. From the side both extents are 200, so the
    // height is the limit: 1.38 against 1.84.
    void fit_data() {
        QTest::addColumn<int>("projection");
        QTest::addColumn<double>("scale");
        QTest::newRow("from above: x and y") << 0 << 400 * 0.92 / 1000;
        QTest::newRow("from the front: x and z") << 1 << 400 * 0.92 / 1000;
        QTest::newRow("from the side: y and z") << 2 << 300 * 0.92 / 200;
    }
    void fit() {
        QFETCH(int, projection);
        QFETCH(double, scale);
        ViewTransform view = View(1);
        // The projection is set before Fit, since it decides which two of the box's axes are
        // measured.
        view.projection = static_cast<Projection>(projection);
        Box3 box;
        box.add(-500, 0, 100);
        box.add(500, 200, 300);
        view.Fit(box);
        QCOMPARE(view.scale, scale);
        // The box's middle is the view's.
        const int u = AxisU(view.projection), v = AxisV(view.projection);
        // The corners are widened to double before they are added, so the middle is not rounded in
        // the box's own number type.
        const std::array<double, 2> centre = view.ToScreen((double(box.min[u]) + box.max[u]) / 2,
                                                           (double(box.min[v]) + box.max[v]) / 2);
        QCOMPARE(centre[0], 200.0);
        QCOMPARE(centre[1], 150.0);
    }

    // The expected steps are powers of two whose lines stay readable apart. The first three rows
    // give 20, 16 and 12.8 pixels between lines; at scale 0.1 the next smaller step, 64, would
    // leave only 6.4.
    void gridStep_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("step");
        QTest::newRow("zoomed in far: one unit") << 20.0 << 1.0;
        QTest::newRow("a pixel per unit: 16") << 1.0 << 16.0;
        QTest::newRow("a whole level: 128") << 0.1 << 128.0;
        QTest::newRow("zoomed out far") << ViewTransform::kMinScale << 16384.0;
    }
    void gridStep() {
        QFETCH(double, scale);
        QFETCH(double, step);
        QCOMPARE(GridStep(scale), step);
    }

    // The enum travels through the table as an int, which Qt's meta types know already and which a
    // failed comparison can print.
    void kinds_data() {
        QTest::addColumn<QByteArray>("classname");
        QTest::addColumn<bool>("ainame");
        QTest::addColumn<bool>("scriptname");
        QTest::addColumn<int>("kind");
        QTest::newRow("a soldier")
            << QByteArray("ai_soldier") << true << false << int(MarkKind::Character);
        // The mixed case is deliberate: the class name must be recognised whatever its letter
        // case.
        QTest::newRow("a marker") << QByteArray("AI_Marker") << false << false
                                  << int(MarkKind::Marker);
        QTest::newRow("a scripted entity")
            << QByteArray("script_mover") << false << true << int(MarkKind::Scripted);
        QTest::newRow("a path corner")
            << QByteArray("path_corner") << false << false << int(MarkKind::PathCorner);
        QTest::newRow("a trigger")
            << QByteArray("trigger_once") << false << false << int(MarkKind::Trigger);
        QTest::newRow("a light") << QByteArray("light") << false << false << int(MarkKind::Light);
        QTest::newRow("anything else")
            << QByteArray("misc_model") << false << false << int(MarkKind::Other);
    }
    void kinds() {
        QFETCH(QByteArray, classname);
        QFETCH(bool, ainame);
        QFETCH(bool, scriptname);
        QFETCH(int, kind);
        QCOMPARE(int(MapScene::KindOf(classname.toStdString(), ainame, scriptname)), kind);
    }

    // Many named marks close together: no two labels cover each other and
    // each stays in the view; zoomed out, none are placed.
    void labelsNeverOverlap() {
        QByteArray map = "{\n\"classname\" \"worldspawn\"\n}\n";
        // A fixed seed, and the remainder in place of a standard distribution, give the same
        // positions with every standard library.
        std::mt19937 random(7);
        for (int e = 0; e < 400; ++e)
            map += QStringLiteral("{\n\"classname\" \"ai_soldier\"\n\"ainame\" "
                                  "\"soldier_%1\"\n\"origin\" \"%2 %3 0\"\n}\n")
                       .arg(e)
                       .arg(int(random() % 2000))
                       .arg(int(random() % 1500))
                       .toLatin1();
        const MapScene scene(Index(map));
        // At scale 0.4 the 800 by 600 pixels span 2000 by 1500 world units. Centred on 1000 750
        // they take in the whole range of the random origins, so all 400 marks are expected;
        // worldspawn has no origin and adds none.
        ViewTransform view = View(0.4, 800, 600);
        view.centreU = 1000;
        view.centreV = 750;
        // Stands in for font metrics at 7 pixels a character, so "soldier_123" is 77 pixels wide
        // on any machine.
        const auto width = [](std::string_view name) { return 7.0 * double(name.size()); };
        const Drawing drawing = Pick(scene, view, ViewOptions(), width, 14, 5);
        QCOMPARE(drawing.marks.size(), std::size_t(400));
        // Without this, a Pick that placed no labels would pass the loop below untested.
        QVERIFY(drawing.labels.size() > 50);
        for (std::size_t a = 0; a < drawing.labels.size(); ++a) {
            const PlacedLabel& p = drawing.labels[a];
            QVERIFY(p.x >= 0 && p.y >= 0 && p.x + p.width <= 800 && p.y + p.height <= 600);
            for (std::size_t b = a + 1; b < drawing.labels.size(); ++b) {
                const PlacedLabel& q = drawing.labels[b];
                // Two rectangles overlap when they do so on both axes. The comparisons are strict,
                // so labels that merely share an edge pass: one from 0 to 63 and the next from 63.
                QVERIFY(!(p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height &&
                          q.y < p.y + p.height));
            }
        }
        // Half the threshold lies surely below it, where labels are left out altogether.
        view.scale = kLabelScale / 2;
        QVERIFY(Pick(scene, view, ViewOptions(), width, 14, 5).labels.empty());
    }

    // The slice keeps what lies between its heights; lights may be hidden.
    void sliceAndLights() {
        const QByteArray map = "{\n\"classname\" \"worldspawn\"\n}\n"
                               "{\n\"classname\" \"ai_marker\"\n\"origin\" \"0 0 0\"\n}\n"
                               "{\n\"classname\" \"ai_marker\"\n\"origin\" \"10 0 300\"\n}\n"
                               "{\n\"classname\" \"light\"\n\"origin\" \"20 0 10\"\n}\n";
        const MapScene scene(Index(map));
        const ViewTransform view = View(1);
        const auto width = [](std::string_view) { return 10.0; };
        ViewOptions options;
        QCOMPARE(Pick(scene, view, options, width, 14, 5).marks.size(), std::size_t(3));
        // The heights -16 to 64 keep the marker at 0 and the light at 10, and drop the marker at
        // 300.
        options.slice = true;
        options.low = -16;
        options.high = 64;
        // The numbers are places among the scene's marks, not entity numbers: worldspawn has no
        // mark, so the first marker is 0 and the light 2. The outer parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(Pick(scene, view, options, width, 14, 5).marks,
                 (std::vector<std::uint32_t>{0, 2}));
        // The slice is still on, so only the marker at height 0 remains.
        options.lights = false;
        QCOMPARE(Pick(scene, view, options, width, 14, 5).marks, (std::vector<std::uint32_t>{0}));
    }

    // A click finds the mark within a few pixels, the nearest of several.
    void hitTest() {
        const MapScene scene(Index(Fixture("small.map")));
        const ViewTransform view = View(1);
        const Drawing drawing = Pick(
            scene, view, ViewOptions(), [](std::string_view) { return 10.0; }, 14, 5);
        // soldier2 at 10 10 is entity 3.
        const std::array<double, 2> at = view.ToScreen(10, 10);
        // The offset of 3 and 2 pixels is a distance of about 3.6, inside the reach of 7.
        const int m = HitMark(scene, view, drawing.marks, at[0] + 3, at[1] - 2, 7);
        QVERIFY(m >= 0);
        QCOMPARE(scene.Marks()[std::size_t(m)].entity, std::uint32_t(3));
        // At scale 1 this is the world point 40 10; the fixture must keep the surroundings of that
        // point free of marks.
        QCOMPARE(HitMark(scene, view, drawing.marks, at[0] + 30, at[1], 7), -1);
        QCOMPARE(QByteArray::fromStdString(MarkTip(scene.Marks()[std::size_t(m)])),
                 QByteArray("ai_soldier soldier2\norigin 10 10 0\nmap line 21"));
    }

    // The tiles of a level cover the view, and a world point stands in its
    // tile within half a pixel of where the view puts it, far from the
    // world's centre too.
    void tilesCoverTheView_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("centreU");
        QTest::addColumn<double>("centreV");
        // clang-format off
        QTest::newRow("the world's centre")     << 0.1 << 0.0 << 0.0;
        QTest::newRow("off the centre")         << 0.37 << 1234.5 << -987.25;
        // The centre lies millions of pixels from the world's origin here, 131000.3 * 64 being
        // about 8.4 million, which would show a loss of precision.
        QTest::newRow("zoomed in far out")      << 64.0 << -131000.3 << 250000.7;
        QTest::newRow("zoomed out")             << 1.0 / 1024 << 77.0 << 13.0;
        // clang-format on
    }
    void tilesCoverTheView() {
        QFETCH(double, scale);
        QFETCH(double, centreU);
        QFETCH(double, centreV);
        ViewTransform view = View(scale, 437, 311);
        view.centreU = centreU;
        view.centreV = centreV;
        constexpr double kTile = 256;
        const TileSpan span = TilesInView(view, kTile);
        // A whole number of pixels, so that tiles are laid on the pixel grid and not between
        // pixels.
        QCOMPARE(span.originX, std::round(span.originX));
        QVERIFY(span.originX + double(span.firstColumn) * kTile <= 0);
        QVERIFY(span.originX + double(span.endColumn) * kTile >= view.width);
        // The end column is exclusive. The one before it must still begin inside the view, so no
        // unseen column is asked for on the right.
        QVERIFY(span.originX + double(span.endColumn - 1) * kTile < view.width);
        QVERIFY(span.originY + double(span.firstRow) * kTile <= 0);
        QVERIFY(span.originY + double(span.endRow) * kTile >= view.height);
        std::mt19937 random(3);
        for (int k = 0; k < 50; ++k) {
            const double sx = double(random() % 437), sy = double(random() % 311);
            const std::array<double, 2> world = view.ToWorld(sx, sy);
            // Floor, not truncation, because the quotient can be negative: with an origin of 100,
            // pixel 30 gives about -0.27 and belongs to column -1, not 0.
            const std::int64_t column = std::int64_t(std::floor((sx - span.originX) / kTile));
            const std::int64_t row = std::int64_t(std::floor((sy - span.originY) / kTile));
            QVERIFY(column >= span.firstColumn && column < span.endColumn);
            QVERIFY(row >= span.firstRow && row < span.endRow);
            const std::array<double, 2> inTile =
                TileView(view, column, row, kTile).ToScreen(world[0], world[1]);
            // Rounding the origin to whole pixels may shift a point by up to half a pixel; the
            // 1e-6 is for floating-point error.
            QVERIFY(std::abs(span.originX + double(column) * kTile + inTile[0] - sx) <= 0.5 + 1e-6);
            QVERIFY(std::abs(span.originY + double(row) * kTile + inTile[1] - sy) <= 0.5 + 1e-6);
        }
    }

    // The SVG's marks stand at the map's origins exactly, in the world units
    // of its viewBox, which is the view's transform.
    void svgKeepsTheOrigins() {
        const QByteArray map =
            "{\n\"classname\" \"worldspawn\"\n}\n"
            "{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"a&b\"\n\"origin\" \"-123.456 78.9 "
            "-0.1\"\n}\n"
            "{\n\"classname\" \"ai_marker\"\n\"origin\" \"1e-3 60.25 16\"\n}\n";
        const EntityIndex index = Index(map);
        const MapScene scene(index);
        ViewTransform view = View(2, 640, 480);
        view.centreU = -20;
        view.centreV = 50;
        const Drawing drawing = Pick(
            scene, view, ViewOptions(), [](std::string_view) { return 10.0; }, 14, 5);
        const QString svg = QString::fromStdString(WriteSvg(scene, view, drawing, Overlays(), 14));
        const QRegularExpression viewBox(
            QStringLiteral("viewBox=\"([^ ]+) ([^ ]+) ([^ ]+) ([^\"]+)\""));
        const QRegularExpressionMatch box = viewBox.match(svg);
        QVERIFY(box.hasMatch());
        const std::array<double, 2> topLeft = view.ToWorld(0, 0);
        QCOMPARE(box.captured(1).toDouble(), topLeft[0]);
        // An SVG's y grows downwards and the world's v upwards. The world group turns the axis
        // over, so the viewBox begins at minus the v of the top edge.
        QCOMPARE(box.captured(2).toDouble(), -topLeft[1]);
        QCOMPARE(box.captured(3).toDouble(), 640 / 2.0);
        QVERIFY(svg.contains(QStringLiteral("<g id=\"world\" transform=\"scale(1 -1)\">")));
        const QRegularExpression mark(QStringLiteral(
            "class=\"mark [^\"]*\" data-entity=\"(\\d+)\"[^>]*transform=\"translate\\(([^ ]+) "
            "([^)]+)\\)\""));
        int marks = 0;
        for (QRegularExpressionMatchIterator it = mark.globalMatch(svg); it.hasNext(); ++marks) {
            const QRegularExpressionMatch found = it.next();
            const std::size_t entity = found.captured(1).toULong();
            const EntityIndex::Point origin = *index.Origin(entity);
            // The numbers are read back from the text, and QCOMPARE allows doubles a relative
            // difference of about 1e-12, so shortened decimals would fail.
            QCOMPARE(found.captured(2).toDouble(), origin.x);
            QCOMPARE(found.captured(3).toDouble(), origin.y);
        }
        // Counted because the loop checks nothing if the pattern finds no mark.
        QCOMPARE(marks, 2);
        // A bare ampersand in a name would make the file ill-formed XML.
        QVERIFY(svg.contains(QStringLiteral(">a&amp;b</text>")));
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(ViewLogicTest)
#include "ViewLogicTest.moc"
