/*
 * Runs three scans over the same random map in each round and compares what they leave behind.
 * MapScanner scans the lines once as split from the bytes and once as built from separately found
 * map objects, and ReferenceScanner supplies the expected result. All three start from equal lists
 * and from the same earlier name.
 */
#include "scan/MapScanner.h"
#include "tests/scan/RecordingFrontEnd.h"
#include "tests/scan/ReferenceScanner.h"

#include <QtTest>

#include <array>
#include <random>

namespace {

// Lines that a scan reacts to, lines that nearly match, and filler. Few
// names, so repeats and shared key lines are common.
const std::vector<std::string> kVocabulary = {
    "\"classname\" \"ai_trigger\"",
    "\"classname\" \"target_script_trigger\"",
    "\"classname\" \"ai_american\"",
    "\"classname\" \"ai_blackguard\"",
    "\"classname\" \"ai_eliteguard\"",
    "\"classname\" \"ai_soldier\"",
    "\"classname\" \"ai_zombie\"",
    "\"classname\" \"ai_warzombie\"",
    "\"classname\" \"ai_femzombie\"",
    "\"classname\" \"ai_venom\"",
    "\"classname\" \"ai_loper\"",
    "\"classname\" \"ai_boss_helga\"",
    "\"classname\" \"ai_heinrich\"",
    "\"classname\" \"ai_partisan\"",
    "\"classname\" \"ai_civilian\"",
    "\"classname\" \"ai_supersoldier\"",
    "\"classname\" \"ai_protosoldier\"",
    "\"classname\" \"ai_trigger\" ",
    "\t\"classname\" \"ai_soldier\"",
    "\"classname\"  \"ai_venom\"",
    "\"classname\" \"AI_loper\"",
    "\"classname\" \"worldspawn\"",
    "\"classname\"",
    "\"target\" \"a\"",
    "\"target\" \"b\"",
    "\"target\" \"door 1\"",
    "\"target\" \"\"",
    "\"target\" unquoted",
    "\"target\"",
    "\"target\"  \"two\"",
    "\"target\" \"x\"y\"",
    "\"targetname\" \"a\"",
    "\"Target\" \"b\"",
    "\"ainame\" \"player\"",
    "\"ainame\" \"Player\"",
    "\"ainame\" \"a\"",
    "\"ainame\" \"guard 2\"",
    "\"ainame\"",
    "\"ainame\" bare",
    " \"ainame\" \"c\"",
    "\"origin\" \"0 0 0\"",
    "{",
    "}",
    "",
    "( 0 0 0 ) ( 0 64 0 ) ( 0 0 64 ) common/caulk 0 0 0 1 1 0 0 0",
};

} // namespace

class ScanCrossCheckTest : public QObject {
    Q_OBJECT

private slots:
    // On generated maps the linear scanner gives exactly the lists of the
    // pass-by-pass search, also when the lists start non-empty, whatever the
    // line ends, and whatever parts the walk over the lines was cut in.
    void agreesWithTheStepByStepPasses() {
        // The fixed seed gives every run the same sequence of numbers, so a failing round can be
        // run again.
        std::mt19937 random(20240611);
        std::uniform_int_distribution<std::size_t> pick(0, kVocabulary.size() - 1);
        // Few names, with "player", an empty one and two that differ only in case, give the
        // clean-ups something to remove and something to keep among the names already in the
        // lists.
        const std::vector<std::string> names = {"a", "b", "player", "A", ""};
        std::uniform_int_distribution<std::size_t> pickName(0, names.size() - 1);
        for (int round = 0; round < 4000; ++round) {
            RecordingFrontEnd linear;
            const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 60)(random);
            // Line ends change every three rounds and the number of names put in beforehand
            // changes every round, so nine rounds in a row cover each pairing. Round 5 uses CR LF
            // (5 / 3 = 1) and two names per list (5 % 3 = 2).
            const std::string_view lineEnd = std::array{"\n", "\r\n", "\r"}[round / 3 % 3];
            std::string bytes;
            for (std::size_t i = 0; i < length; ++i)
                (bytes += kVocabulary[pick(random)]) += lineEnd;
            linear.lines = velmo::SplitMapLines(bytes);
            for (int i = round % 3; i > 0; --i) {
                linear.triggers.push_back(names[pickName(random)]);
                linear.ais.push_back(names[pickName(random)]);
            }
            // The copies must be taken before any scan, because scanning appends to the lists and
            // records steps.
            RecordingFrontEnd stepwise = linear;
            // The same lines walked in small parts by several threads.
            RecordingFrontEnd inParts = linear;
            inParts.lines =
                velmo::MapLines(std::make_shared<const velmo::MapBytes>(bytes),
                                std::make_shared<const velmo::MapObjects>(
                                    velmo::FindMapObjects(bytes, 3, 1 + random() % 200)));

            velmo::reference::ReferenceScanner reference(stepwise);
            // A scan without any search leaves the name as it was.
            velmo::FoundName = reference.foundName = "earlier";
            velmo::MapScanner(inParts).ScanMap();
            // Both MapScanner runs write the same global name. Without this reset, a map that
            // causes no search would leave the second run with the first run's name instead of
            // "earlier".
            velmo::FoundName = "earlier";
            velmo::MapScanner(linear).ScanMap();
            reference.ScanMap();
            QCOMPARE(ToByteArrays(inParts.triggers), ToByteArrays(linear.triggers));
            QCOMPARE(ToByteArrays(inParts.ais), ToByteArrays(linear.ais));

            // The map is printed before the comparisons below, as a failing QCOMPARE leaves the
            // test function at once. A difference in the steps alone prints no map.
            if (linear.triggers != stepwise.triggers || linear.ais != stepwise.ais ||
                velmo::FoundName != reference.foundName) {
                QString map;
                for (const std::string& line : linear.lines.ToStrings())
                    map += QString::fromLatin1(line.c_str()) + '\n';
                qWarning().noquote() << "round" << round << "map:\n" << map;
            }
            QCOMPARE(ToByteArrays(linear.triggers), ToByteArrays(stepwise.triggers));
            QCOMPARE(ToByteArrays(linear.ais), ToByteArrays(stepwise.ais));
            QCOMPARE(ToByteArrays({velmo::FoundName}), ToByteArrays({reference.foundName}));
            // Only the named steps are compared. Steps() leaves the pumps out, and their number
            // may differ between a scanner that pumps after each small step and one that does not.
            QCOMPARE(linear.Steps(), stepwise.Steps());
        }
    }
};

// The guiless main needs no display. The moc include after it is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(ScanCrossCheckTest)
#include "ScanCrossCheckTest.moc"
