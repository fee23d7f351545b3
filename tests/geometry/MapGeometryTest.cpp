/*
 * Builds small map texts from string pieces, reads them into a MapGeometry and compares the shapes
 * found with outlines worked out by hand. The helpers nest: face lines go into a brush, brushes
 * and patches into an entity, and the parsed result is turned back into strings, so that one data
 * table can state both shapes and skip counts. The later tests look from other sides, hold a large
 * generated map against an EntityIndex, and read a map cut short at each length.
 */
#include "geometry/MapGeometry.h"
#include "bench/MapGenerator.h"
#include "scan/EntityIndex.h"

#include <QtTest>

using velmo::MapGeometry;
using velmo::Projection;

namespace {

// The six face lines of a box, normals out.
QByteArray Box(long x0, long y0, long z0, long x1, long y1, long z1) {
    // Three points give the plane, and their order says which side is out: (c - a) x (b - a) is
    // the outward normal. For the x0 face that is (0,0,64) x (0,64,0) = (-4096,0,0), towards lower
    // x.
    const auto face = [](long ax, long ay, long az, long bx, long by, long bz, long cx, long cy,
                         long cz) {
        return QStringLiteral(
                   "( %1 %2 %3 ) ( %4 %5 %6 ) ( %7 %8 %9 ) common/caulk 0 0 0 0.5 0.5 0 0 0\n")
            .arg(ax)
            .arg(ay)
            .arg(az)
            .arg(bx)
            .arg(by)
            .arg(bz)
            .arg(cx)
            .arg(cy)
            .arg(cz)
            .toLatin1();
    };
    // The points of a face lie 64 units apart whatever the size of the box, so even a box of no
    // height has six valid planes. Rows of the table cut this text at a chosen face, so the order
    // x0, x1, y0, y1, z0, z1 must stay.
    return face(x0, y0, z0, x0, y0 + 64, z0, x0, y0, z0 + 64) +
           face(x1, y0, z0, x1, y0, z0 + 64, x1, y0 + 64, z0) +
           face(x0, y0, z0, x0, y0, z0 + 64, x0 + 64, y0, z0) +
           face(x0, y1, z0, x0 + 64, y1, z0, x0, y1, z0 + 64) +
           face(x0, y0, z0, x0 + 64, y0, z0, x0, y0 + 64, z0) +
           face(x0, y0, z1, x0, y0 + 64, z1, x0 + 64, y0, z1);
}

QByteArray World(const QByteArray& shapes) {
    return "// entity 0\n{\n\"classname\" \"worldspawn\"\n" + shapes + "}\n";
}

QByteArray Brush(const QByteArray& faces) {
    return "// brush 0\n{\n" + faces + "}\n";
}

// The first two numbers of `header` are the count of rows and of points in a row. They are given
// apart from `rows` so that a test can make the two disagree.
QByteArray Patch(const QByteArray& header, const QByteArray& rows) {
    return "{\npatchDef2\n{\ncommon/arch\n" + header + "\n(\n" + rows + ")\n}\n}\n";
}

// Callers pass temporary maps and use the geometry after those bytes are gone, so the result must
// not depend on them.
MapGeometry Read(const QByteArray& map) {
    return MapGeometry::Read(std::string_view(map.constData(), std::size_t(map.size())));
}

// Every brush's outline from above as "x,y x,y ...", every patch as
// "patch WxH", then what was skipped.
QStringList Shapes(const MapGeometry& geometry) {
    // The points are compared as text, so the start and direction of an outline matter too: the
    // expected ones start at 0,0 and run counter-clockwise with y up. The skip counts come last
    // even when they are all 0.
    QStringList shapes;
    for (std::size_t b = 0; b < geometry.Brushes().size(); ++b) {
        QStringList points;
        for (const velmo::Point2& p : geometry.Outline(b, Projection::Top))
            points << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
        shapes << points.join(' ');
    }
    for (const MapGeometry::Patch& patch : geometry.Patches())
        shapes << QStringLiteral("patch %1x%2").arg(patch.width).arg(patch.height);
    shapes << QStringLiteral("skipped %1 brushes, %2 patches, %3 planes")
                  .arg(geometry.skipped().brushes)
                  .arg(geometry.skipped().patches)
                  .arg(geometry.skipped().planes);
    return shapes;
}

const QByteArray kRow3 = "( ( 0 0 0 0 0 ) ( 32 0 16 0 0 ) ( 64 0 0 0 0 ) )\n";

} // namespace

class MapGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void shapes_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("shapes");

        const QByteArray box = Box(0, 0, 0, 64, 32, 16);
        const QByteArray boxShape = "0,0 64,0 64,32 0,32";
        // clang-format off
        QTest::newRow("a box: its outline from above")
            << World(Brush(box)) << QStringList{boxShape, "skipped 0 brushes, 0 patches, 0 planes"};
        // The added plane is x + y = 96, facing the corner 64,64. It meets the sides at 64,32 and
        // 32,64, which replace that corner and make five points of four.
        QTest::newRow("a sloped plane cuts a corner")
            << World(Brush(Box(0, 0, 0, 64, 64, 64) +
                           "( 32 64 0 ) ( 64 32 0 ) ( 32 64 64 ) common/caulk 0 0 0 0.5 0.5 0 0 0\n"))
            << QStringList{"0,0 64,0 64,32 32,64 0,64", "skipped 0 brushes, 0 patches, 0 planes"};
        // Four bad lines follow a whole box, the last with a point of only two numbers. Each adds
        // one to the plane count, and the brush keeps its shape.
        QTest::newRow("repeated and collinear points, NaN: those planes are ignored")
            << World(Brush(box + "( 1 1 1 ) ( 1 1 1 ) ( 2 2 2 ) a\n( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) a\n"
                                 "( nan 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a\n( 1 2 ) ( 3 4 5 ) ( 6 7 8 ) a\n"))
            << QStringList{boxShape, "skipped 0 brushes, 0 patches, 4 planes"};
        QTest::newRow("the same plane twice counts once")
            << World(Brush(box + box.left(box.indexOf('\n') + 1)))
            << QStringList{boxShape, "skipped 0 brushes, 0 patches, 0 planes"};
        // "( 0 32" first occurs at the start of the y1 face, so the x0, x1 and y0 faces are left.
        QTest::newRow("fewer than four planes")
            << World(Brush(box.left(box.indexOf("( 0 32"))))
            << QStringList{"skipped 1 brushes, 0 patches, 0 planes"};
        // Only the last face, the top at z = 16, is cut away: five planes are enough in number but
        // leave the brush without an upper end.
        QTest::newRow("a box open on one side reaches out of the world")
            << World(Brush(box.left(box.lastIndexOf("( 0 0 16"))))
            << QStringList{"skipped 1 brushes, 0 patches, 0 planes"};
        QTest::newRow("no volume: a box of no height")
            << World(Brush(Box(0, 0, 0, 64, 64, 0)))
            << QStringList{"skipped 1 brushes, 0 patches, 0 planes"};
        // With the corners swapped the x faces ask for x >= 64 and x <= 0 at once, and y and z
        // likewise.
        QTest::newRow("planes turned inside out enclose nothing")
            << World(Brush(Box(64, 64, 64, 0, 0, 0)))
            << QStringList{"skipped 1 brushes, 0 patches, 0 planes"};
        // The first replacement changes three faces (x1, y0 and z0), the second the top. Three
        // planes are ignored, and the three left are too few for a brush, so it is skipped as
        // well.
        QTest::newRow("huge coordinates")
            << World(Brush(Box(0, 0, 0, 64, 32, 16).replace("( 64 0 0 )", "( 1e300 0 0 )")
                               .replace("( 0 0 16 ) ( 0 64 16 )", "( 1e30 1e30 16 ) ( 1e30 1e31 16 )")))
            << QStringList{"skipped 1 brushes, 0 patches, 3 planes"};
        QTest::newRow("a patch of 2 rows of 3 points")
            << World(Patch("( 2 3 0 0 0 )", kRow3 + kRow3))
            << QStringList{"patch 2x3", "skipped 0 brushes, 0 patches, 0 planes"};
        // In turn: two rows where three are announced, three points in a row where two are, a
        // coordinate that is no number, and a width of 0.
        QTest::newRow("patches whose rows or points are not the size they say")
            << World(Patch("( 3 3 0 0 0 )", kRow3 + kRow3) + Patch("( 2 2 0 0 0 )", kRow3 + kRow3) +
                     Patch("( 2 3 0 0 0 )", kRow3 + "( ( 0 0 x 0 0 ) ( 1 1 1 0 0 ) ( 2 2 2 0 0 ) )\n") +
                     Patch("( 0 3 0 0 0 )", ""))
            << QStringList{"skipped 0 brushes, 4 patches, 0 planes"};
        // The 60 bytes end inside the first face line but after its three points, so the
        // unfinished brush is counted and no plane is.
        QTest::newRow("a map cut off in a brush")
            << QByteArray("{\n\"classname\" \"worldspawn\"\n" + Brush(box) + "{\n" + box.left(60))
            << QStringList{boxShape, "skipped 1 brushes, 0 patches, 0 planes"};
        QTest::newRow("a map cut off in a patch")
            << QByteArray("{\n{\npatchDef2\n{\nt\n( 3 3 0 0 0 )\n(\n" + kRow3)
            << QStringList{"skipped 0 brushes, 1 patches, 0 planes"};
        // "{\r(" matches only the brace before the faces, not the entity's, which a key follows.
        // The replacements must run in this order, as the second looks for the CR that the first
        // puts in.
        QTest::newRow("CR line ends, comments, blanks before the braces")
            << World(Brush(box)).replace('\n', '\r').replace("{\r(", "  {\r// a comment\r(")
            << QStringList{boxShape, "skipped 0 brushes, 0 patches, 0 planes"};
        // clang-format on
    }

    void shapes() {
        QFETCH(QByteArray, map);
        QFETCH(QStringList, shapes);
        QCOMPARE(Shapes(Read(map)), shapes);
    }

    // The front and side views see the box's other sides.
    void projections() {
        const MapGeometry geometry = Read(World(Brush(Box(0, 0, 0, 64, 32, 16))));
        const auto outline = [&](Projection projection) {
            QStringList points;
            for (const velmo::Point2& p : geometry.Outline(0, projection))
                points << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
            return points.join(' ');
        };
        // Front takes x and z, Side takes y and z. The box has a different size on each axis (64,
        // 32, 16), so a mixed-up axis would show.
        QCOMPARE(outline(Projection::Front), QStringLiteral("0,0 64,0 64,16 0,16"));
        QCOMPARE(outline(Projection::Side), QStringLiteral("0,0 32,0 32,16 0,16"));
        const velmo::Box3& bounds = geometry.Brushes()[0].bounds;
        QCOMPARE(bounds.max[2], 16.f);
    }

    // A generated level in parts of 1 MB on several threads: every brush and
    // patch is there, joined to the entities the index has, in less memory
    // than the map.
    void generatedLevel() {
        const std::string map = velmo::bench::MapGenerator(5).GenerateLevel(3000, 400, 30);
        // A smaller map would fit in one part, and the joining of parts would go untested.
        QVERIFY(map.size() > (std::size_t(1) << 20));
        const MapGeometry geometry = MapGeometry::Read(map, 4);
        const velmo::EntityIndex index = velmo::EntityIndex::Build(map);
        std::size_t brushes = 0;
        // The generated text has this comment before patches as well as brushes, so the count is
        // compared with the sum of both.
        for (std::size_t at = 0; (at = map.find("// brush", at)) != std::string::npos; ++at)
            ++brushes;
        QCOMPARE(geometry.Brushes().size() + geometry.Patches().size(), brushes);
        QCOMPARE(geometry.Patches().size(), std::size_t(30));
        QCOMPARE(geometry.skipped().brushes + geometry.skipped().patches, std::size_t(0));
        QCOMPARE(geometry.EntityCount(), index.size());
        // Entities are matched by number, so offsets and order must agree with the index. Each
        // brush in an entity's range must name that entity in return.
        for (std::size_t e = 0; e < index.size(); ++e) {
            QCOMPARE(geometry.EntityOffset(e), index.Offset(e));
            for (std::size_t b = geometry.FirstBrush(e); b < geometry.EndBrush(e); ++b)
                QCOMPARE(geometry.Brushes()[b].entity, std::uint32_t(e));
        }
        // The last range ends at the end of the list, so no brush is left over behind the last
        // entity.
        QCOMPARE(geometry.EndBrush(index.size() - 1), geometry.Brushes().size());
        QVERIFY(geometry.MemoryBytes() < map.size());
        // One thread reads the same.
        const MapGeometry alone = MapGeometry::Read(map, 1);
        QCOMPARE(alone.Brushes().size(), geometry.Brushes().size());
        // Brush 1234 is a sample from within the list; only the number of its outline points is
        // compared.
        QCOMPARE(alone.Outline(1234, Projection::Top).size(),
                 geometry.Outline(1234, Projection::Top).size());
    }

    // The map cut at every place of a small level reads without a fault and
    // never draws more than the whole map does.
    void cutAnywhere() {
        const QByteArray map =
            World(Brush(Box(0, 0, 0, 64, 32, 16)) + Patch("( 2 3 0 0 0 )", kRow3 + kRow3)) +
            "{\n\"classname\" \"func_door\"\n" + Brush(Box(8, 8, 8, 16, 16, 16)) + "}\n";
        // Fixes the limit of two brushes used below: one in the world, one in the door.
        const MapGeometry whole = Read(map);
        QCOMPARE(whole.Brushes().size(), std::size_t(2));
        // Starts with an empty map and stops one byte short of the whole. The limits are upper
        // ones, since a shape not yet closed may be missing.
        for (qsizetype length = 0; length < map.size(); ++length) {
            const MapGeometry cut = Read(map.left(length));
            QVERIFY(cut.Brushes().size() <= 2);
            QVERIFY(cut.Patches().size() <= 1);
        }
    }
};

// Runs the private slots as tests without a GUI application. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(MapGeometryTest)
#include "MapGeometryTest.moc"
