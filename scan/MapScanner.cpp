#include "scan/MapScanner.h"

#include "core/Repeats.h"

#include <algorithm>

namespace velmo {

std::string FoundName;

std::string ExtractField(std::string_view line, char separator, std::size_t n) {
    return std::string(FieldOf(line, separator, n));
}

namespace {

// A step of the scanner costs less than reading the clock, so the clock is
// read only every few hundred steps.
constexpr unsigned kStepsPerClockRead = 256;

} // namespace

MapScanner::MapScanner(ScanFrontEnd& frontEnd, std::chrono::nanoseconds pumpInterval)
    : frontEnd_(frontEnd),
      pump_([target = &frontEnd] { target->PumpMessages(); }, pumpInterval, kStepsPerClockRead) {}

bool MapScanner::FindTargetName(std::ptrdiff_t start) {
    return FindName(start, false);
}

bool MapScanner::FindAiName(std::ptrdiff_t start) {
    return FindName(start, true);
}

// The key lines are in line order: the first at or after the start is found
// by a binary search.
bool MapScanner::FindName(std::ptrdiff_t start, bool aiName) {
    const std::shared_ptr<const MapObjects> objects = frontEnd_.LineList().Objects();
    const KeyLines& keyLines = aiName ? objects->aiNameLines : objects->targetLines;
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    const auto found =
        std::partition_point(keyLines.begin(), keyLines.end(),
                             [&](const MapObjects::KeyLine& key) { return key.line < from; });
    if (found == keyLines.end()) {
        FoundName.clear();
        return false;
    }
    FoundName = objects->NameOf(*found);
    return true;
}

// The class lines come in line order, so their search starts only grow and
// the first key line at or after each start is found by one forward sweep.
void MapScanner::RunPass(const MapObjects& objects, const std::vector<std::size_t>& classLines,
                         std::size_t linesAbove, const KeyLines& keyLines,
                         std::vector<std::string>& names) {
    std::size_t key = 0;
    for (const std::size_t classLine : classLines) {
        const std::size_t start = classLine >= linesAbove ? classLine - linesAbove : 0;
        while (key < keyLines.size() && keyLines[key].line < start)
            ++key;
        if (key < keyLines.size()) {
            FoundName = objects.NameOf(keyLines[key]);
            names.push_back(FoundName);
        } else {
            FoundName.clear();
        }
        pump_.tick();
    }
}

// The objects are held for the whole scan: a pumped message may replace the
// line list.
void MapScanner::ScanTriggers() {
    frontEnd_.TriggerScanStart();
    const std::shared_ptr<const MapObjects> objects = frontEnd_.LineList().Objects();
    const std::vector<ScanPass>& passes = TriggerPasses();
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        RunPass(*objects, objects->triggerClassLines[pass], passes[pass].linesAbove,
                objects->targetLines, frontEnd_.TriggerList());
        pump_.pump();
    }
    RemoveDuplicateTriggers();
    pump_.pump();
    frontEnd_.TriggerListReady();
    pump_.pump();
}

void MapScanner::ScanAis() {
    frontEnd_.AiScanStart();
    const std::shared_ptr<const MapObjects> objects = frontEnd_.LineList().Objects();
    const std::vector<ScanPass>& passes = AiPasses();
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        RunPass(*objects, objects->aiClassLines[pass], passes[pass].linesAbove,
                objects->aiNameLines, frontEnd_.AiList());
        pump_.pump();
    }
    RemoveDuplicateTriggers();
    pump_.pump();
    RemovePlayerEntries();
    pump_.pump();
    frontEnd_.AiListReady();
    pump_.pump();
}

void MapScanner::RemoveDuplicateTriggers() {
    KeepFirstOccurrences(frontEnd_.TriggerList());
}

void MapScanner::RemovePlayerEntries() {
    std::erase(frontEnd_.AiList(), "player");
}

void MapScanner::ScanMap() {
    ScanTriggers();
    pump_.pump();
    ScanAis();
    pump_.pump();
    frontEnd_.ClosingStep();
}

} // namespace velmo
