// The skeleton that the New road generates for a map checks clean with that
// map loaded, in the line ends the editor saves.

#include "check/ScriptCheck.h"
#include "core/FileBytes.h"
#include "generate/Collation.h"
#include "generate/Skeleton.h"
#include "scan/EntityIndex.h"
#include "scan/MapScanner.h"
#include "tests/check/CheckNotation.h"
#include "tests/scan/RecordingFrontEnd.h"

#include <QtTest>

class SkeletonCheckTest : public QObject {
    Q_OBJECT

private slots:
    void skeleton_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("blocks");
        QTest::newRow("a small map") << "maps/small.map" << 4;
        // Even without names one block is expected, so this row also checks a script that is not
        // empty.
        QTest::newRow("a map without names") << "maps/empty_of_names.map" << 1;
        QTest::newRow("the village") << "scripts/village.map" << 4;
        QTest::newRow("the castle") << "scripts/castle.map" << 4;
    }

    void skeleton() {
        QFETCH(QString, map);
        QFETCH(int, blocks);
        const std::string path = std::string(VELMO_FIXTURES "/") + map.toStdString();

        RecordingFrontEnd frontEnd;
        // The scanner reads its lines from the front end and leaves the names it finds there, so
        // the lines have to be set before ScanMap() and the names are used after it.
        frontEnd.lines = velmo::ReadMapLines(path);
        velmo::MapScanner(frontEnd).ScanMap();
        velmo::SortNames(frontEnd.triggers);
        velmo::SortNames(frontEnd.ais);
        const std::vector<std::string> lines =
            velmo::SkeletonLines(frontEnd.triggers, frontEnd.ais, path, "Level Author");
        std::string skeleton;
        // CR LF goes between lines but not after the last: two lines "a" and "b" give "a\r\nb".
        for (std::size_t i = 0; i < lines.size(); ++i)
            skeleton += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");

        const velmo::ScriptModel model = velmo::ReadScript(skeleton, velmo::ScriptKind::Ai);
        // Counted before the check, because a skeleton that lacks blocks could still show no
        // problems.
        QCOMPARE(int(model.blocks.size()), blocks);
        // Built from the bytes the scanner read, so the skeleton's names are looked up in the map
        // they came from.
        const velmo::EntityIndex index = velmo::EntityIndex::Build(frontEnd.lines.Bytes());
        const auto problems = velmo::CheckPair(skeleton, {}, &index);
        QVERIFY2(problems.empty(), velmo::test::Described(problems));
    }
};

QTEST_GUILESS_MAIN(SkeletonCheckTest)
#include "SkeletonCheckTest.moc"
