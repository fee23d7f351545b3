/*
 * Runs MapScanner on small maps and checks the trigger and AI names it leaves in the lists of a
 * RecordingFrontEnd. The rows pin down the scan: an exact class line starts a forward search from
 * a little above itself, and the first matching key line supplies the name. Names are grouped by
 * class, then repeated triggers and the AI name player are dropped. Further tests call the two
 * searches and the two clean-ups on their own. A search reports success by its return value and
 * leaves the name in the global FoundName, so that has to be read before the next search.
 */
#include "scan/MapScanner.h"
#include "scan/MapLines.h"
#include "tests/scan/RecordingFrontEnd.h"

#include <QtTest>

using Names = QList<QByteArray>;

namespace {

// A map written as its lines, each ended by LF.
QByteArray Map(std::initializer_list<const char*> lines) {
    // Each string becomes one line, so its position in the list is its line index in the map. The
    // final LF adds no further line.
    QByteArray map;
    for (const char* line : lines)
        map += QByteArray(line) + '\n';
    return map;
}

} // namespace

// The expected names are byte arrays rather than QStrings, so they are compared byte for byte with
// no text decoding in between.
class MapScannerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. A search that finds nothing must
    // therefore overwrite "stale" with an empty name to pass.
    void init() { velmo::FoundName = "stale"; }

    void scan_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<Names>("triggers");
        QTest::addColumn<Names>("ais");

        QTest::newRow("an empty map") << QByteArray() << Names{} << Names{};
        QTest::newRow("class lines at lines 0 and 1 search from line 0")
            << Map({"\"classname\" \"ai_trigger\"", //
                    "\"classname\" \"ai_soldier\"", //
                    "\"ainame\" \"guard\"",         //
                    "\"target\" \"gate\""})
            << Names{"gate"} << Names{"guard"};
        QTest::newRow("a target 3 lines above is passed over for a later entity's")
            << Map({"{",                            //
                    "\"target\" \"own\"",           //
                    "\"spawnflags\" \"1\"",         //
                    "\"origin\" \"0 0 0\"",         //
                    "\"classname\" \"ai_trigger\"", //
                    "}",                            //
                    "{",                            //
                    "\"target\" \"next\"",          //
                    "\"classname\" \"ai_trigger\"", //
                    "}"})
            << Names{"next"} << Names{};
        QTest::newRow("a neighbour's target within 5 lines is taken")
            << Map({"{",                                       //
                    "\"target\" \"first\"",                    //
                    "\"classname\" \"target_script_trigger\"", //
                    "}",                                       //
                    "{",                                       //
                    "\"classname\" \"target_script_trigger\"", //
                    "\"target\" \"second\"",                   //
                    "}"})
            << Names{"first"} << Names{};
        // The script trigger stands first in the map, yet its name comes last: the list is ordered
        // by class first and by place in the map second.
        QTest::newRow("ai_trigger names come before target_script_trigger names")
            << Map({"\"target\" \"script1\"",                  //
                    "\"classname\" \"target_script_trigger\"", //
                    "}", "{", "}", "{",                        //
                    "\"target\" \"trigger1\"",                 //
                    "\"classname\" \"ai_trigger\""})
            << Names{"trigger1", "script1"} << Names{};
        // The value is what lies between the first and the second blank, here "door with its
        // opening quote, and the quote is then removed.
        QTest::newRow("a value is cut at its first blank")
            << Map({"\"target\" \"door 1\"", "\"classname\" \"ai_trigger\""}) << Names{"door"}
            << Names{};
        // The value ""a"b" loses its inner quotes as well as the outer ones and becomes ab.
        QTest::newRow("every double quote is removed")
            << Map({"\"ainame\" \"\"a\"b\"", "\"classname\" \"ai_venom\""}) << Names{}
            << Names{"ab"};
        QTest::newRow("an empty quoted value gives an empty name")
            << Map({"\"target\" \"\"", "\"classname\" \"ai_trigger\""}) << Names{""} << Names{};
        QTest::newRow("an unquoted value is the name itself")
            << Map({"\"target\" \"first\"",         //
                    "\"classname\" \"ai_trigger\"", //
                    "\"target\" door",              //
                    "\"classname\" \"ai_trigger\""})
            << Names{"first", "door"} << Names{};
        // A key line without a value still counts as found, so an empty name is added. This
        // differs from finding no key line, which adds nothing.
        QTest::newRow("a key alone on its line gives an empty name")
            << Map({"\"ainame\" \"first\"", "\"classname\" \"ai_soldier\"", "}", "{", //
                    "\"ainame\"", "\"classname\" \"ai_soldier\""})
            << Names{} << Names{"first", ""};
        // Fields are separated by single blanks, so two in a row enclose an empty field, and that
        // field is the value; "second" is the third field.
        QTest::newRow("two blanks after the key give an empty name")
            << Map({"\"ainame\" \"first\"", "\"classname\" \"ai_soldier\"", "}", "{", //
                    "\"ainame\"  \"second\"", "\"classname\" \"ai_soldier\""})
            << Names{} << Names{"first", ""};
        // Neither ai_american line has an ainame line within reach or below it, so neither adds a
        // name. s1 comes before z1 because soldiers are listed before zombies.
        QTest::newRow("an AI without its key line costs only its own name")
            << Map({"{", "\"ainame\" \"z1\"", "\"classname\" \"ai_zombie\"", "}",  //
                    "{", "\"ainame\" \"s1\"", "\"classname\" \"ai_soldier\"", "}", //
                    "{", "\"origin\" \"0 0 0\"", "\"spawnflags\" \"1\"", "\"angle\" \"90\"",
                    "\"classname\" \"ai_american\"", "}", //
                    "{", "\"classname\" \"ai_american\"", "}"})
            << Names{} << Names{"s1", "z1"};
        QTest::newRow("a trigger without its key line costs only its own name")
            << Map({"\"target\" \"s\"",                        //
                    "\"classname\" \"target_script_trigger\"", //
                    "{",                                       //
                    "\"classname\" \"ai_trigger\"",            //
                    "}"})
            << Names{"s"} << Names{};
        // The ai_trigger lines alone yield A, A, B, A. The last A is not next to another A, so
        // comparing neighbours would not be enough. Repeats are also dropped across the two
        // trigger classes.
        QTest::newRow("repeats anywhere in the trigger list go, first places stay")
            << Map({"\"target\" \"A\"",
                    "\"classname\" \"ai_trigger\"",
                    "}",
                    "{", //
                    "\"target\" \"A\"",
                    "\"classname\" \"ai_trigger\"",
                    "}",
                    "{", //
                    "\"target\" \"B\"",
                    "\"classname\" \"ai_trigger\"",
                    "}",
                    "{", //
                    "\"target\" \"A\"",
                    "\"classname\" \"ai_trigger\"",
                    "}",
                    "{", //
                    "\"target\" \"C\"",
                    "\"classname\" \"target_script_trigger\"",
                    "}",
                    "{", //
                    "\"target\" \"B\"",
                    "\"classname\" \"target_script_trigger\"",
                    "}",
                    "{"})
            << Names{"A", "B", "C"} << Names{};
        // The two class lines in a row both find the ainame line just above them, so x is listed
        // twice. Only the exact spelling player is removed, wherever it stands.
        QTest::newRow("player goes, Player and repeated AI names stay")
            << Map({"\"ainame\" \"player\"", "\"classname\" \"ai_soldier\"", "}", "{", //
                    "\"ainame\" \"Player\"", "\"classname\" \"ai_soldier\"", "}", "{", //
                    "\"ainame\" \"x\"", "\"classname\" \"ai_soldier\"",                //
                    "\"classname\" \"ai_soldier\"", "}", "{",                          //
                    "\"ainame\" \"player\"", "\"classname\" \"ai_soldier\""})
            << Names{} << Names{"Player", "x", "x"};
        // Each name is the rank of its class in the result, and the map lists the classes nearly
        // in reverse, so map order cannot pass for class order. 4b stands above 4a in the map,
        // which shows that names within one class keep their map order.
        QTest::newRow("AI names are grouped by class in pass order")
            << Map({"\"ainame\" \"15\"", "\"classname\" \"ai_protosoldier\"", "}", "{",
                    "\"ainame\" \"14\"", "\"classname\" \"ai_supersoldier\"", "}", "{",
                    "\"ainame\" \"13\"", "\"classname\" \"ai_civilian\"",     "}", "{",
                    "\"ainame\" \"12\"", "\"classname\" \"ai_partisan\"",     "}", "{",
                    "\"ainame\" \"11\"", "\"classname\" \"ai_heinrich\"",     "}", "{",
                    "\"ainame\" \"10\"", "\"classname\" \"ai_boss_helga\"",   "}", "{",
                    "\"ainame\" \"9\"",  "\"classname\" \"ai_loper\"",        "}", "{",
                    "\"ainame\" \"8\"",  "\"classname\" \"ai_venom\"",        "}", "{",
                    "\"ainame\" \"7\"",  "\"classname\" \"ai_femzombie\"",    "}", "{",
                    "\"ainame\" \"6\"",  "\"classname\" \"ai_warzombie\"",    "}", "{",
                    "\"ainame\" \"5\"",  "\"classname\" \"ai_zombie\"",       "}", "{",
                    "\"ainame\" \"4b\"", "\"classname\" \"ai_soldier\"",      "}", "{",
                    "\"ainame\" \"3\"",  "\"classname\" \"ai_eliteguard\"",   "}", "{",
                    "\"ainame\" \"2\"",  "\"classname\" \"ai_blackguard\"",   "}", "{",
                    "\"ainame\" \"1\"",  "\"classname\" \"ai_american\"",     "}", "{",
                    "\"ainame\" \"4a\"", "\"classname\" \"ai_soldier\"",      "}"})
            << Names{} << Names{"1", "2", "3",  "4b", "4a", "5",  "6",  "7",
                                "8", "9", "10", "11", "12", "13", "14", "15"};
        // A class line has to match as a whole, byte for byte. Each one here differs by a blank or
        // tab, letter case, missing quotes, a longer name or an extra field.
        QTest::newRow("class lines match only exactly")
            << Map({"\"target\" \"t\"",               //
                    "\"ainame\" \"a\"",               //
                    "\t\"classname\" \"ai_trigger\"", //
                    "\"classname\" \"ai_trigger\" ",  //
                    "\"classname\"  \"ai_trigger\"",  //
                    "\"Classname\" \"ai_trigger\"",   //
                    "\"classname\" \"AI_trigger\"",   //
                    "\"classname\" \"ai_trigger2\"",  //
                    "\"classname\" ai_trigger",       //
                    " \"classname\" \"ai_soldier\"",  //
                    "\"classname\" \"ai_soldier\"\t", //
                    "\"classname\" \"ai_Soldier\"",   //
                    "\"classname\" \"ai_soldier\" \"x\""})
            << Names{} << Names{};
        QTest::newRow("key lines match only by their exact first field")
            << Map({"\"classname\" \"ai_trigger\"", //
                    "\"targetname\" \"tn\"",        //
                    "\t\"target\" \"tab\"",         //
                    "\"Target\" \"cap\"",           //
                    " \"target\" \"blank\"",        //
                    "target \"unquoted\"",          //
                    "\"target\" \"t\""})
            << Names{"t"} << Names{};
    }

    void scan() {
        QFETCH(QByteArray, map);
        QFETCH(Names, triggers);
        QFETCH(Names, ais);
        RecordingFrontEnd frontEnd;
        // The front end must hold the lines before the scan, since the scanner reads them from
        // there and writes its results to the same object.
        frontEnd.lines = velmo::SplitMapLines(ToString(map));
        velmo::MapScanner(frontEnd).ScanMap();
        QCOMPARE(ToByteArrays(frontEnd.triggers), triggers);
        QCOMPARE(ToByteArrays(frontEnd.ais), ais);
    }

    void search_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<bool>("aiName");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("name");

        // The ainame lines are 0 and 4 and the target lines are 1, 3 and 5; the starts in the rows
        // below refer to these indexes.
        const QByteArray map = Map({"\"ainame\" \"a1\"",    //
                                    "\"target\" \"t1\"",    //
                                    "\"origin\" \"0 0 0\"", //
                                    "\"target\" unquoted",  //
                                    "\"ainame\" \"a 2\"",   //
                                    "\"target\""});
        // clang-format off
        QTest::newRow("a start below 0 begins at line 0") << map << false << -5 << true << QByteArray("t1");
        QTest::newRow("the key line at the start counts") << map << true << 0 << true << QByteArray("a1");
        QTest::newRow("the first key line after the start") << map << true << 1 << true << QByteArray("a");
        QTest::newRow("an unquoted value") << map << false << 2 << true << QByteArray("unquoted");
        // Found with an empty name: the return value is what tells this row from the next one,
        // where nothing is found.
        QTest::newRow("a key alone") << map << false << 5 << true << QByteArray();
        QTest::newRow("no key line up to the end") << map << true << 5 << false << QByteArray();
        QTest::newRow("a start past the end") << map << false << 6 << false << QByteArray();
        QTest::newRow("an empty map") << QByteArray() << false << -2 << false << QByteArray();
        // clang-format on
    }

    // Each search leaves its own outcome in FoundName, never an earlier one.
    void search() {
        QFETCH(QByteArray, map);
        QFETCH(bool, aiName);
        QFETCH(int, start);
        QFETCH(bool, found);
        QFETCH(QByteArray, name);
        RecordingFrontEnd frontEnd;
        frontEnd.lines = velmo::SplitMapLines(ToString(map));
        velmo::MapScanner scanner(frontEnd);
        // The search runs inside this comparison, so FoundName is checked only afterwards, on the
        // next line.
        QCOMPARE(aiName ? scanner.FindAiName(start) : scanner.FindTargetName(start), found);
        QCOMPARE(ToByteArrays({velmo::FoundName}), Names{name});
    }

    void cleanUps() {
        // The lists are filled by hand and the line list stays empty, so each clean-up is tested
        // apart from the scan.
        RecordingFrontEnd frontEnd;
        // Names are compared exactly: "a" is not a repeat of "A", and an empty name counts like
        // any other, so its first occurrence stays.
        frontEnd.triggers = {"A", "A", "A", "B", "", "a", "B", "", "A"};
        // Two player entries stand side by side and one is last, so a loop that skips an entry
        // after removing one, or stops short of the end, would leave one behind. The second X
        // stays, because repeats are dropped from the trigger list only.
        frontEnd.ais = {"player", "player", "X", "Player", "player ", "X", "player"};
        velmo::MapScanner scanner(frontEnd);
        scanner.RemoveDuplicateTriggers();
        scanner.RemovePlayerEntries();
        QCOMPARE(ToByteArrays(frontEnd.triggers), (Names{"A", "B", "", "a"}));
        QCOMPARE(ToByteArrays(frontEnd.ais), (Names{"X", "Player", "player ", "X"}));
    }
};

// Runs the tests without a graphical application, since the scan needs only a front end object and
// no window.
QTEST_GUILESS_MAIN(MapScannerTest)
#include "MapScannerTest.moc"
