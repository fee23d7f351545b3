/*
 * Checks the index of a map's entities: their keys and values, origins, byte offsets and line
 * numbers, and lookup by name. Small handwritten maps are read whole and then again in parts of
 * every size from one byte up, and both results are flattened to text and compared with the same
 * expected rows. Generated maps check the index against a plain line search, and check that parts
 * read by several tasks while the result is being collected give the same index as one single
 * read.
 */
#include "scan/EntityIndex.h"
#include "bench/MapGenerator.h"
#include "core/ParallelTasks.h"

#include <QtTest>

#include <future>

using velmo::EntityIndex;
using Key = velmo::EntityIndex::Key;

namespace {

// Ends each line, the last one included, with lineEnd, so the same list of lines can be written
// with LF, CR or CR LF.
QByteArray Map(std::initializer_list<const char*> lines, const char* lineEnd = "\n") {
    QByteArray map;
    for (const char* line : lines)
        map += QByteArray(line) + lineEnd;
    return map;
}

// The view refers to the caller's array, which the tests keep in a local for as long as they use
// the index.
EntityIndex Build(const QByteArray& map) {
    return EntityIndex::Build(std::string_view(map.constData(), std::size_t(map.size())));
}

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Each entity as "classname/ainame/targetname/scriptname".
// The index read in parts of `partBytes`, the last part first.
EntityIndex BuildInParts(std::string_view map, std::size_t partBytes) {
    EntityIndex::Parts parts(map, partBytes);
    // Counts down from the last part to 0 without the unsigned index wrapping below zero; with no
    // parts the body does not run. Going backwards means a part is read before the text that
    // decides whether it starts inside an entity, a brush or a quoted value.
    for (std::size_t k = parts.PartCount(); k-- > 0;)
        parts.ReadPart(k);
    return parts.Result();
}

// The order of the four values is fixed here, whatever their order in the map. A missing key
// leaves its place empty: an entity with only the ainame b becomes "/b//".
QStringList Entities(const EntityIndex& index) {
    QStringList entities;
    for (std::size_t e = 0; e < index.size(); ++e)
        entities << QString::fromLatin1(
            Bytes(index.Value(e, Key::Classname)) + '/' + Bytes(index.Value(e, Key::Ainame)) + '/' +
            Bytes(index.Value(e, Key::Targetname)) + '/' + Bytes(index.Value(e, Key::Scriptname)));
    return entities;
}

// Each entity as "line|origin|key=value;key=value", its origin "-" when it
// has none.
QStringList Described(const EntityIndex& index) {
    // Seventeen significant digits are enough to tell any two doubles apart, so a slightly wrong
    // origin shows. The price is that a row's numbers must be exact in binary, as 128.5 is; 0.1
    // would print as 0.10000000000000001.
    QStringList entities;
    for (std::size_t e = 0; e < index.size(); ++e) {
        QString origin = QStringLiteral("-");
        if (const std::optional<EntityIndex::Point> point = index.Origin(e))
            origin = QStringLiteral("%1 %2 %3")
                         .arg(point->x, 0, 'g', 17)
                         .arg(point->y, 0, 'g', 17)
                         .arg(point->z, 0, 'g', 17);
        QStringList pairs;
        // Repeated keys and empty values stay in the list, and an entity without pairs ends in a
        // bare '|'.
        for (const EntityIndex::KeyValue& pair : index.Pairs(e))
            pairs << QString::fromLatin1(Bytes(pair.key) + '=' + Bytes(pair.value));
        entities << QString::number(index.Line(e)) + '|' + origin + '|' + pairs.join(';');
    }
    return entities;
}

} // namespace

class EntityIndexTest : public QObject {
    Q_OBJECT

private slots:
    void entities_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("entities");

        // clang-format off
        QTest::newRow("an empty map") << QByteArray() << QStringList{};
        QTest::newRow("the four keys")
            << Map({"{", "\"classname\" \"worldspawn\"", "}", "{", "\"ainame\" \"guard\"", "\"targetname\" \"t1\"",
                    "\"scriptname\" \"s1\"", "\"classname\" \"ai_soldier\"", "\"origin\" \"0 0 0\"", "}"})
            << QStringList{"worldspawn///", "ai_soldier/guard/t1/s1"};
        // Keys match in any case, but a value keeps its own: Bob stays Bob.
        QTest::newRow("keys in any case, blanks around and between")
            << Map({"{", "\t\"ClassName\"\t \"light\"  ", "  \"AINAME\" \"Bob\"", "}"}) << QStringList{"light/Bob//"};
        QTest::newRow("a value with blanks is kept whole")
            << Map({"{", "\"targetname\" \"door 1\"", "}"}) << QStringList{"//door 1/"};
        // The brace within the name common/{caulk must not count as an opening one, or the levels
        // would no longer add up. The targetname after the brush and the patch still belongs to
        // the first entity.
        QTest::newRow("brushes and patches are passed over")
            << Map({"{", "\"classname\" \"worldspawn\"", "// brush 0", "{",
                    "( 0 0 0 ) ( 0 64 0 ) ( 0 0 64 ) common/{caulk 0 0 0 0.5 0.5 0 0 0", "}", "{", "patchDef2", "{",
                    "common/caulk", "( 3 3 0 0 0 )", "(", "( ( 0 0 0 0 0 ) )", ")", "}", "}",
                    "\"targetname\" \"after_the_brushes\"", "}", "{", "\"classname\" \"light\"", "}"})
            << QStringList{"worldspawn//after_the_brushes/", "light///"};
        QTest::newRow("comments are passed over")
            << Map({"// entity 0", "{", "// \"ainame\" \"commented\"", "\"classname\" \"info\"", "}"})
            << QStringList{"info///"};
        QTest::newRow("CR-only line ends")
            << Map({"{", "\"classname\" \"a\"", "{", "( 1 2 3 )", "}", "}", "{", "\"ainame\" \"b\"", "}"}, "\r")
            << QStringList{"a///", "/b//"};
        QTest::newRow("CR LF line ends")
            << Map({"{", "\"classname\" \"a\"", "}", "{", "\"ainame\" \"b\"", "}"}, "\r\n")
            << QStringList{"a///", "/b//"};
        // Text in quotes before the first brace or after the last closing one belongs to no
        // entity.
        QTest::newRow("key lines outside entities count for none")
            << Map({"\"ainame\" \"stray\"", "{", "\"classname\" \"a\"", "}", "\"ainame\" \"stray2\""})
            << QStringList{"a///"};
        // Neither a key alone on its line nor the unquoted t2 makes a pair, and the entity's later
        // lines are still read.
        QTest::newRow("a key without a quoted value")
            << Map({"{", "\"ainame\"", "\"targetname\" t2", "\"classname\" \"a\"", "}"}) << QStringList{"a///"};
        // The text ends inside a brush, two levels deep, yet the entity and the keys read so far
        // are kept.
        QTest::newRow("an entity the file does not close")
            << Map({"{", "\"classname\" \"a\"", "{", "( 1 2 3 )"}) << QStringList{"a///"};
        // This covers only the value shown for an entity; lookups finds an entity by its second
        // value too.
        QTest::newRow("the first of two values")
            << Map({"{", "\"ainame\" \"first\"", "\"ainame\" \"second\"", "}"}) << QStringList{"/first//"};
        // clang-format on
    }

    void entities() {
        QFETCH(QByteArray, map);
        QFETCH(QStringList, entities);
        const EntityIndex index = Build(map);
        QCOMPARE(Entities(index), entities);
        QCOMPARE(index.empty(), entities.isEmpty());
        // Parts cut anywhere, inside entities, brushes and key lines, give
        // the same entities at the same places.
        const std::string_view bytes(map.constData(), std::size_t(map.size()));
        // A part size of 1 puts a cut between every two bytes, also between CR and LF and inside
        // quotes. An empty map skips the loop. The work grows at least with the square of the
        // map's length, so the rows' maps should stay short.
        for (std::size_t partBytes = 1; partBytes <= bytes.size(); ++partBytes) {
            const EntityIndex inParts = BuildInParts(bytes, partBytes);
            QCOMPARE(Entities(inParts), entities);
            for (std::size_t e = 0; e < index.size(); ++e)
                QCOMPARE(inParts.Offset(e), index.Offset(e));
        }
    }

    void pairsOriginsAndLines_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QStringList>("entities");

        // clang-format off
        QTest::newRow("every key in file order, the origin read")
            << Map({"// entity 0", "{", "\"classname\" \"info_notnull\"", "\"origin\" \"-64 128.5 16\"",
                    "\"angle\" \"90\"", "}"})
            << QStringList{"2|-64 128.5 16|classname=info_notnull;origin=-64 128.5 16;angle=90"};
        QTest::newRow("brush entities have no origin; lines count through brushes and patches")
            << Map({"{", "\"classname\" \"worldspawn\"", "{", "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) a 0 0 0", "}",
                    "{", "patchDef2", "{", "t", "( 3 3 0 0 0 )", "(", ")", "}", "}", "}", "{",
                    "\"_color\" \"\"", "\"ORIGIN\" \"1 2 3\"", "}"})
            << QStringList{"1|-|classname=worldspawn", "16|1 2 3|_color=;ORIGIN=1 2 3"};
        // A word among the numbers, a number beyond the range of a double, a nan and a missing
        // third number each leave the entity without an origin, while the pair keeps its text.
        // Each entity takes three lines, hence 1, 4, 7 and 10.
        QTest::newRow("origins that do not read as three numbers")
            << Map({"{", "\"origin\" \"12 x 3\"", "}", "{", "\"origin\" \"1e999 0 0\"", "}", "{",
                    "\"origin\" \"nan 0 0\"", "}", "{", "\"origin\" \"1 2\"", "}"})
            << QStringList{"1|-|origin=12 x 3", "4|-|origin=1e999 0 0", "7|-|origin=nan 0 0",
                           "10|-|origin=1 2"};
        // Reading stops after the third number, so the text behind it does no harm. The second
        // origin is listed as a pair but does not replace the point.
        QTest::newRow("an origin with a plus, tabs and text after; the first of two")
            << Map({"{", "\"origin\" \"+8\t-8 .5 and more\"", "\"origin\" \"0 0 0\"", "}"})
            << QStringList{"1|8 -8 0.5|origin=+8\t-8 .5 and more;origin=0 0 0"};
        QTest::newRow("CR-only line ends")
            << Map({"{", "\"a\" \"1\"", "}", "", "{", "\"b\" \"2\"", "}"}, "\r")
            << QStringList{"1|-|a=1", "5|-|b=2"};
        // CR LF counts as one line end: the blank line is 1 and the braces open on 2 and 5. An
        // entity without keys is still an entity.
        QTest::newRow("CR LF line ends")
            << Map({"", "{", "\"a\" \"1\"", "}", "{", "}"}, "\r\n")
            << QStringList{"2|-|a=1", "5|-|"};
        // clang-format on
    }

    void pairsOriginsAndLines() {
        QFETCH(QByteArray, map);
        QFETCH(QStringList, entities);
        QCOMPARE(Described(Build(map)), entities);
        const std::string_view bytes(map.constData(), std::size_t(map.size()));
        // A part read before the ones ahead of it cannot know its line numbers by itself, and a
        // cut between CR and LF must not count that line end twice.
        for (std::size_t partBytes = 1; partBytes <= bytes.size(); ++partBytes)
            QCOMPARE(Described(BuildInParts(bytes, partBytes)), entities);
    }

    void lookups() {
        const QByteArray map = Map({"{", "\"classname\" \"worldspawn\"", "}", "{",
                                    "\"ainame\" \"Guard\"", "\"targetname\" \"gate\"", "}", "{",
                                    "\"ainame\" \"guard\"", "\"ainame\" \"twice\"", "}"});
        // Not const, because clear is called on it at the end.
        EntityIndex index = Build(map);
        QVERIFY(index.Has(Key::Ainame, "GUARD"));
        // This is the second ainame of entity 2: every value of a repeated key can be looked up,
        // while Value gives the first.
        QVERIFY(index.Has(Key::Ainame, "twice"));
        QVERIFY(index.Has(Key::Targetname, "Gate"));
        QVERIFY(index.Has(Key::Classname, "WorldSpawn"));
        QVERIFY(!index.Has(Key::Scriptname, "gate"));
        // A name must match whole; a beginning of it is not enough.
        QVERIFY(!index.Has(Key::Ainame, "guar"));
        // Find gives entity indexes counted from 0 in rising order, here for Guard and guard
        // alike.
        QCOMPARE(index.Find(Key::Ainame, "guard"), (std::vector<std::size_t>{1, 2}));
        QCOMPARE(index.Find(Key::Ainame, "nobody"), std::vector<std::size_t>{});
        QCOMPARE(map.at(qsizetype(index.Offset(1))), '{');
        // An offset points at the entity's opening brace. The brace and its line end take two
        // bytes, so the first key follows at offset 29 + 2 = 31.
        QCOMPARE(map.indexOf("\"ainame\" \"Guard\""), qsizetype(index.Offset(1)) + 2);
        QCOMPARE(index.Value(1, "TargetName"), "gate");
        QCOMPARE(index.Value(2, "ainame"), "guard");
        // A key that is absent reads as an empty text, the same as a key with an empty value
        // would; HasKey asks for the key itself.
        QCOMPARE(index.Value(2, "targetname"), "");
        QVERIFY(index.HasKey(0, "CLASSNAME"));
        QVERIFY(!index.HasKey(0, "origin"));

        index.clear();
        QVERIFY(index.empty());
        QVERIFY(!index.Has(Key::Ainame, "guard"));
        // An index that was never built must answer lookups as well.
        QVERIFY(!EntityIndex().Has(Key::Ainame, "guard"));
    }

    // Every name of a generated level is found.
    void generatedMap() {
        const std::string map = velmo::bench::MapGenerator(3).Generate(0.02);
        const EntityIndex index = EntityIndex::Build(map);
        const std::pair<const char*, Key> keys[] = {{"\"ainame\"", Key::Ainame},
                                                    {"\"targetname\"", Key::Targetname},
                                                    {"\"scriptname\"", Key::Scriptname}};
        std::size_t classnames = 0, names = 0;
        // Stops at each line break followed by a quote, which picks out the key lines without
        // using the index under test. The step past the break keeps the search from finding it
        // again.
        for (std::size_t at = 0; (at = map.find("\n\"", at)) != std::string::npos; ++at) {
            const std::size_t end = map.find('\n', at + 1);
            const std::string line = map.substr(at + 1, end - at - 1);
            // The value starts after the blank and its quote, and the length leaves out the
            // closing quote. For "ainame" "guard", 16 characters long, value is 10 and the name
            // takes 16 - 10 - 1 = 5.
            const std::size_t value = line.find(" \"") + 2;
            const std::string name = line.substr(value, line.size() - value - 1);
            classnames += line.starts_with("\"classname\"");
            for (const auto& [key, kind] : keys) {
                if (!line.starts_with(key))
                    continue;
                QVERIFY2(index.Has(kind, name), name.c_str());
                ++names;
            }
        }
        // Holds because each generated entity has one classname line.
        QCOMPARE(index.size(), classnames);
        // Each entity's line starts at its offset; the origins read back.
        std::vector<std::size_t> lineStarts{0};
        // Element n is the start of line n + 1, counting LF only. Line counts from 1, hence the -
        // 1 in the comparison below.
        for (std::size_t at = 0; (at = map.find('\n', at)) != std::string::npos; ++at)
            lineStarts.push_back(at + 1);
        std::size_t origins = 0;
        for (std::size_t e = 0; e < index.size(); ++e) {
            QCOMPARE(lineStarts[index.Line(e) - 1], index.Offset(e));
            const std::string_view written = index.Value(e, "origin");
            // In this map every origin that is written must also read as a point.
            QCOMPARE(index.Origin(e).has_value(), !written.empty());
            if (const auto origin = index.Origin(e)) {
                // By default arg prints six significant digits, so this matches only while the
                // generated origins are written in that short form.
                QCOMPARE(QStringLiteral("%1 %2 %3").arg(origin->x).arg(origin->y).arg(origin->z),
                         QString::fromLatin1(Bytes(written)));
                ++origins;
            }
        }
        // Without these lower bounds the checks above would pass on a map where the loops found
        // nothing to compare.
        QVERIFY(origins > 100);
        QVERIFY(names > 100);
        QVERIFY(!index.Has(Key::Ainame, "door_1"));
    }

    // Threads read the parts in any order while the result takes them as
    // they come: the index is the one read in a single part.
    void resultWhileThePartsAreRead() {
        const std::string map = velmo::bench::MapGenerator(4).Generate(0.05);
        const EntityIndex whole = BuildInParts(map, map.size());
        // Declared before the future on purpose: if the test leaves early, the future is destroyed
        // first and waits for its thread, which still uses parts by reference.
        EntityIndex::Parts parts(map, 4096);
        // The async policy starts Result on its own thread before any part is read. A deferred
        // call would run only at get, after all parts were done, and the overlap would go
        // untested.
        std::future<EntityIndex> result =
            std::async(std::launch::async, [&] { return parts.Result(); });
        velmo::RunTasks(parts.PartCount(), 4, [&](std::size_t k) { parts.ReadPart(k); });
        const EntityIndex index = result.get();
        QVERIFY(whole.size() > 1000);
        QCOMPARE(Entities(index), Entities(whole));
        QCOMPARE(Described(index), Described(whole));
        for (std::size_t e = 0; e < whole.size(); ++e)
            QCOMPARE(index.Offset(e), whole.Offset(e));
        // The two sides ask in different case and must still get the same entities.
        QCOMPARE(index.Find(Key::Classname, "AI_SOLDIER"),
                 whole.Find(Key::Classname, "ai_soldier"));
    }
};

// Runs the tests with a core application object but without a GUI.
QTEST_GUILESS_MAIN(EntityIndexTest)
#include "EntityIndexTest.moc"
