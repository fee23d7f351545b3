#include "scan/MapScanner.h"

#include "core/Repeats.h"

#include <algorithm>
#include <unordered_map>

namespace velmo {

std::string FoundName;

std::string ExtractField(std::string_view line, char separator, std::size_t n) {
    if (n == 0)
        return {};
    std::size_t begin = 0;
    for (std::size_t field = 1; field < n; ++field) {
        const std::size_t end = line.find(separator, begin);
        if (end == std::string_view::npos)
            return {};
        begin = end + 1;
    }
    const std::size_t end = line.find(separator, begin);
    return std::string(
        line.substr(begin, end == std::string_view::npos ? line.size() - begin : end - begin));
}

namespace {

constexpr std::string_view kTargetKey = "\"target\"";
constexpr std::string_view kAiNameKey = "\"ainame\"";
constexpr std::string_view kClassPrefix = "\"classname\" \"";
// A step of the scanner costs less than reading the clock, so the clock is
// read only every few hundred steps.
constexpr unsigned kStepsPerClockRead = 256;

// Field 1 of the line is exactly `key` (which holds no blank).
bool IsKeyLine(std::string_view line, std::string_view key) {
    return line.starts_with(key) && (line.size() == key.size() || line[key.size()] == ' ');
}

std::string NameOf(std::string_view keyLine) {
    std::string name = ExtractField(keyLine, ' ', 2);
    std::erase(name, '"');
    return name;
}

// Which pass a class line belongs to: one hash look-up, only for lines that
// start like a class line.
class ClassIndex {
public:
    template <typename Passes> explicit ClassIndex(const Passes& passes) {
        for (std::size_t i = 0; i < passes.size(); ++i)
            index_.emplace(passes[i].classLine, i);
    }
    // The pass of `line`, or npos.
    std::size_t Find(std::string_view line) const {
        if (!line.starts_with(kClassPrefix))
            return npos;
        const auto found = index_.find(line);
        return found == index_.end() ? npos : found->second;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::unordered_map<std::string_view, std::size_t> index_;
};

} // namespace

MapScanner::MapScanner(ScanFrontEnd& frontEnd, std::chrono::nanoseconds pumpInterval)
    : frontEnd_(frontEnd),
      pump_([target = &frontEnd] { target->PumpMessages(); }, pumpInterval, kStepsPerClockRead) {}

const std::vector<MapScanner::Pass>& MapScanner::TriggerPasses() {
    static const std::vector<Pass> passes = {
        {"\"classname\" \"ai_trigger\"", 2},
        {"\"classname\" \"target_script_trigger\"", 5},
    };
    return passes;
}

const std::vector<MapScanner::Pass>& MapScanner::AiPasses() {
    static const std::vector<Pass> passes = {
        {"\"classname\" \"ai_american\"", 3},     {"\"classname\" \"ai_blackguard\"", 3},
        {"\"classname\" \"ai_eliteguard\"", 3},   {"\"classname\" \"ai_soldier\"", 3},
        {"\"classname\" \"ai_zombie\"", 3},       {"\"classname\" \"ai_warzombie\"", 3},
        {"\"classname\" \"ai_femzombie\"", 3},    {"\"classname\" \"ai_venom\"", 3},
        {"\"classname\" \"ai_loper\"", 3},        {"\"classname\" \"ai_boss_helga\"", 3},
        {"\"classname\" \"ai_heinrich\"", 3},     {"\"classname\" \"ai_partisan\"", 3},
        {"\"classname\" \"ai_civilian\"", 3},     {"\"classname\" \"ai_supersoldier\"", 3},
        {"\"classname\" \"ai_protosoldier\"", 3},
    };
    return passes;
}

bool MapScanner::FindTargetName(std::ptrdiff_t start) {
    return FindName(start, kTargetKey);
}

bool MapScanner::FindAiName(std::ptrdiff_t start) {
    return FindName(start, kAiNameKey);
}

// Key lines start with a double quote, so the search reads only such lines,
// from the first at or after the start.
bool MapScanner::FindName(std::ptrdiff_t start, std::string_view key) {
    const MapLines& lines = frontEnd_.LineList();
    for (std::size_t k = lines.FirstQuotedFrom(start < 0 ? 0 : static_cast<std::size_t>(start));
         k < lines.QuotedCount(); ++k) {
        const std::string_view line = lines.Quoted(k).text;
        if (IsKeyLine(line, key)) {
            FoundName = NameOf(line);
            return true;
        }
        pump_.tick();
    }
    FoundName.clear();
    return false;
}

// One walk collects, for every pass, its class lines and, for the key, every
// key line with its name. The names are taken here, so nothing later reads
// the line list again, which a pumped message may change.
MapScanner::Walk MapScanner::WalkLines(std::string_view key, const std::vector<Pass>& passes) {
    const ClassIndex classIndex(passes);
    Walk walk;
    walk.classLines.resize(passes.size());
    const MapLines& lines = frontEnd_.LineList();
    // Class lines and key lines start with a double quote; brush lines,
    // braces and comments are never read.
    const std::size_t count = lines.QuotedCount();
    for (std::size_t k = 0; k < count && k < lines.QuotedCount(); ++k) {
        const MapLines::QuotedLine line = lines.Quoted(k);
        if (IsKeyLine(line.text, key)) {
            walk.keyLines.push_back({line.index, NameOf(line.text)});
        } else if (const std::size_t pass = classIndex.Find(line.text); pass != ClassIndex::npos) {
            walk.classLines[pass].push_back(line.index);
        }
        pump_.tick();
    }
    return walk;
}

// The class lines come in line order, so their search starts only grow and
// the first key line at or after each start is found by one forward sweep.
void MapScanner::RunPass(const std::vector<std::size_t>& classLines, std::size_t linesAbove,
                         const std::vector<KeyLine>& keyLines, std::vector<std::string>& names) {
    std::size_t key = 0;
    for (const std::size_t classLine : classLines) {
        const std::size_t start = classLine >= linesAbove ? classLine - linesAbove : 0;
        while (key < keyLines.size() && keyLines[key].line < start)
            ++key;
        if (key < keyLines.size()) {
            FoundName = keyLines[key].name;
            names.push_back(FoundName);
        } else {
            FoundName.clear();
        }
        pump_.tick();
    }
}

void MapScanner::ScanTriggers() {
    frontEnd_.TriggerScanStart();
    const std::vector<Pass>& passes = TriggerPasses();
    const Walk walk = WalkLines(kTargetKey, passes);
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        RunPass(walk.classLines[pass], passes[pass].linesAbove, walk.keyLines,
                frontEnd_.TriggerList());
        pump_.pump();
    }
    RemoveDuplicateTriggers();
    pump_.pump();
    frontEnd_.TriggerListReady();
    pump_.pump();
}

void MapScanner::ScanAis() {
    frontEnd_.AiScanStart();
    const std::vector<Pass>& passes = AiPasses();
    const Walk walk = WalkLines(kAiNameKey, passes);
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        RunPass(walk.classLines[pass], passes[pass].linesAbove, walk.keyLines, frontEnd_.AiList());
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
