#include "core/Failure.h"
#include "scan/MapLines.h"
#include "scan/MapScanner.h"
#include "tests/scan/RecordingFrontEnd.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <map>

using Names = QList<QByteArray>;
using Steps = std::vector<std::string>;

namespace {

const velmo::MapLines kMap = velmo::SplitMapLines("{\n"
                                                  "\"target\" \"gate\"\n"
                                                  "\"classname\" \"ai_trigger\"\n"
                                                  "}\n"
                                                  "{\n"
                                                  "\"target\" \"gate\"\n"
                                                  "\"classname\" \"target_script_trigger\"\n"
                                                  "}\n"
                                                  "{\n"
                                                  "\"ainame\" \"player\"\n"
                                                  "\"classname\" \"ai_american\"\n"
                                                  "}\n"
                                                  "{\n"
                                                  "\"ainame\" \"guard\"\n"
                                                  "\"classname\" \"ai_soldier\"\n"
                                                  "}\n");

const Steps kAllSteps = {"TriggerScanStart", "TriggerListReady", "AiScanStart", "AiListReady",
                         "ClosingStep"};

} // namespace

class ScanFrontEndTest : public QObject {
    Q_OBJECT

private slots:
    // The loading dialog loads the map inside the trigger-scan start, so the
    // scanner must not look at the line list before that step.
    void stepsInOrderWithTheListsAsEachStepSeesThem() {
        RecordingFrontEnd frontEnd;
        std::map<std::string, std::pair<Names, Names>> seen;
        frontEnd.onStep = [&](const std::string& step) {
            if (step == "TriggerScanStart")
                frontEnd.lines = kMap;
            seen[step] = {ToByteArrays(frontEnd.triggers), ToByteArrays(frontEnd.ais)};
        };
        velmo::MapScanner(frontEnd).ScanMap();

        QCOMPARE(frontEnd.Steps(), kAllSteps);
        QCOMPARE(seen["TriggerScanStart"], std::make_pair(Names{}, Names{}));
        QCOMPARE(seen["TriggerListReady"], std::make_pair(Names{"gate"}, Names{}));
        QCOMPARE(seen["AiScanStart"], std::make_pair(Names{"gate"}, Names{}));
        QCOMPARE(seen["AiListReady"], std::make_pair(Names{"gate"}, Names{"guard"}));
        QCOMPARE(seen["ClosingStep"], std::make_pair(Names{"gate"}, Names{"guard"}));
        // Messages run after each ready step and before the closing step.
        const auto pumpAfter = [&](const std::string& step) {
            const auto at = std::find(frontEnd.events.begin(), frontEnd.events.end(), step);
            return at + 1 != frontEnd.events.end() && at[1] == "pump";
        };
        QVERIFY(pumpAfter("TriggerListReady"));
        QVERIFY(pumpAfter("AiListReady"));
        QCOMPARE(frontEnd.events[frontEnd.events.size() - 2], std::string("pump"));
    }

    // Each scan reads the line list after its own start step.
    void theAiScanReadsTheLinesAfterItsStart() {
        RecordingFrontEnd frontEnd;
        frontEnd.lines = kMap;
        frontEnd.onStep = [&](const std::string& step) {
            if (step == "AiScanStart")
                frontEnd.lines = {"\"ainame\" \"later\"", "\"classname\" \"ai_venom\""};
        };
        velmo::MapScanner(frontEnd).ScanMap();
        QCOMPARE(ToByteArrays(frontEnd.triggers), Names{"gate"});
        QCOMPARE(ToByteArrays(frontEnd.ais), Names{"later"});
    }

    void everyStepRuns_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("an empty map") << QByteArray();
        QTest::newRow("class lines without key lines")
            << QByteArray("\"classname\" \"ai_trigger\"\n"
                          "\"classname\" \"target_script_trigger\"\n"
                          "\"classname\" \"ai_american\"\n"
                          "\"classname\" \"ai_protosoldier\"\n");
    }

    void everyStepRuns() {
        QFETCH(QByteArray, map);
        RecordingFrontEnd frontEnd;
        frontEnd.lines = velmo::SplitMapLines(ToString(map));
        velmo::MapScanner(frontEnd).ScanMap();
        QCOMPARE(frontEnd.Steps(), kAllSteps);
        QVERIFY(frontEnd.triggers.empty());
        QVERIFY(frontEnd.ais.empty());
    }

    // The scanner never empties a list: names already there stay in front,
    // and the clean-ups cover them too. Repeats are removed from the trigger
    // list once more at the end of the AI scan.
    void appendsToTheListsItIsGiven() {
        RecordingFrontEnd frontEnd;
        frontEnd.lines = kMap;
        frontEnd.triggers = {"old", "gate", "old"};
        frontEnd.ais = {"player", "old"};
        frontEnd.onStep = [&](const std::string& step) {
            if (step == "AiScanStart")
                frontEnd.triggers.push_back("old");
        };
        velmo::MapScanner(frontEnd).ScanMap();
        QCOMPARE(ToByteArrays(frontEnd.triggers), (Names{"old", "gate"}));
        QCOMPARE(ToByteArrays(frontEnd.ais), (Names{"old", "guard"}));
    }

    void aFailingStepEndsTheScan_data() {
        QTest::addColumn<int>("failing");
        for (int i = 0; i < static_cast<int>(kAllSteps.size()); ++i)
            QTest::newRow(kAllSteps[static_cast<std::size_t>(i)].c_str()) << i;
    }

    void aFailingStepEndsTheScan() {
        QFETCH(int, failing);
        const std::string failingStep = kAllSteps[static_cast<std::size_t>(failing)];
        RecordingFrontEnd frontEnd;
        frontEnd.lines = kMap;
        frontEnd.onStep = [&](const std::string& step) {
            if (step == failingStep)
                throw velmo::Failure(
                    "Cannot open file \"/maps/gone.map\". No such file or directory");
        };
        try {
            velmo::MapScanner(frontEnd).ScanMap();
            QFAIL("no failure");
        } catch (const velmo::Failure& failure) {
            QCOMPARE(failure.what(),
                     "Cannot open file \"/maps/gone.map\". No such file or directory");
        }
        const Steps expected(kAllSteps.begin(), kAllSteps.begin() + failing + 1);
        QCOMPARE(frontEnd.Steps(), expected);
        QCOMPARE(frontEnd.events.back(), failingStep);
    }

    // Long work lets messages run in between, not only at the fixed points:
    // a pass over many class lines. (The walk over the lines is made when
    // they are loaded, off the scan.)
    void messagesRunDuringALongPass() {
        RecordingFrontEnd frontEnd;
        frontEnd.lines =
            velmo::MapLines(std::vector<std::string>(20000, "\"classname\" \"ai_trigger\""));
        velmo::MapScanner(frontEnd, std::chrono::nanoseconds(0)).ScanTriggers();
        const auto ready = std::find(frontEnd.events.begin(), frontEnd.events.end(),
                                     std::string("TriggerListReady"));
        // Three pumps at fixed points come before the ready step: after each
        // pass and after the removal of repeats.
        QVERIFY(std::count(frontEnd.events.begin(), ready, std::string("pump")) > 3 + 50);
    }
};

QTEST_GUILESS_MAIN(ScanFrontEndTest)
#include "ScanFrontEndTest.moc"
