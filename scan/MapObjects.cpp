/*
 * Finds the class lines and key lines of a map by walking its bytes in parts. Each WalkPart fills
 * a Part of its own, where Classify sorts the quoted lines by kind, with line numbers and name
 * offsets counted from that part's start. Result then goes through the parts in order and shifts
 * both by what came before, so it must run after all of them have been walked.
 */
#include "scan/MapObjects.h"

#include "core/Lines.h"
#include "core/ParallelTasks.h"

#include <algorithm>
#include <unordered_map>

namespace velmo {

const std::vector<ScanPass>& TriggerPasses() {
    static const std::vector<ScanPass> passes = {
        {"\"classname\" \"ai_trigger\"", 2},
        {"\"classname\" \"target_script_trigger\"", 5},
    };
    return passes;
}

// Each class line has to start with kClassPrefix, or ClassIndex::Find turns it away before the
// look-up.
const std::vector<ScanPass>& AiPasses() {
    static const std::vector<ScanPass> passes = {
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

// Quotes mean nothing here, and two separators in a row enclose an empty field. Cut at blanks,
// field 2 of `"target" "door one"` is `"door`; with two blanks after the key it is empty.
std::string_view FieldOf(std::string_view line, char separator, std::size_t n) {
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
    return line.substr(begin, end == std::string_view::npos ? line.size() - begin : end - begin);
}

namespace {

constexpr std::string_view kClassPrefix = "\"classname\" \"";

// Field 1 of the line is exactly `key` (which holds no blank).
bool IsKeyLine(std::string_view line, std::string_view key) {
    // The key includes its closing quote, so `"targetname"` does not pass for `"target"`. A tab
    // after the key does not match either. The size is compared first, which keeps the index
    // within the line.
    return line.starts_with(key) && (line.size() == key.size() || line[key.size()] == ' ');
}

// Which pass a class line belongs to: one hash look-up, only for lines that
// start like a class line.
class ClassIndex {
public:
    struct Pass {
        bool ai;
        std::size_t index;
    };

    // The map's keys are views of string literals, which last as long as the program.
    ClassIndex() {
        for (std::size_t i = 0; i < TriggerPasses().size(); ++i)
            index_.emplace(TriggerPasses()[i].classLine, Pass{false, i});
        for (std::size_t i = 0; i < AiPasses().size(); ++i)
            index_.emplace(AiPasses()[i].classLine, Pass{true, i});
    }
    const Pass* Find(std::string_view line) const {
        if (!line.starts_with(kClassPrefix))
            return nullptr;
        // The whole line must match, so a trailing blank or another letter case finds nothing.
        const auto found = index_.find(line);
        return found == index_.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<std::string_view, Pass> index_;
};

const ClassIndex& Classes() {
    static const ClassIndex classes;
    return classes;
}

// The outer lists get their full size even when nothing is found, because Classify, Append and the
// scanner index them by pass without a check.
MapObjects Empty() {
    MapObjects found;
    found.triggerClassLines.resize(TriggerPasses().size());
    found.aiClassLines.resize(AiPasses().size());
    return found;
}

// The name is taken while the line is in the cache: read later, the key
// lines would be misses all over the map.
void AddKeyLine(MapObjects& found, std::vector<MapObjects::KeyLine>& keyLines, std::size_t line,
                std::string_view text) {
    const std::size_t offset = found.names.size();
    for (const char c : FieldOf(text, ' ', 2))
        if (c != '"')
            found.names += c;
    keyLines.push_back({line, offset, found.names.size() - offset});
}

// A line that starts with a double quote. Its second byte tells the kinds
// of line it can be, so most lines cost one compare.
void Classify(MapObjects& found, std::size_t line, std::string_view text) {
    // A line that is just one quote has no second byte; the zero sends it to the default case.
    switch (text.size() > 1 ? text[1] : '\0') {
    case 't':
        if (IsKeyLine(text, kTargetKey))
            AddKeyLine(found, found.targetLines, line, text);
        break;
    case 'a':
        if (IsKeyLine(text, kAiNameKey))
            AddKeyLine(found, found.aiNameLines, line, text);
        break;
    case 'c':
        if (const ClassIndex::Pass* pass = Classes().Find(text))
            (pass->ai ? found.aiClassLines : found.triggerClassLines)[pass->index].push_back(line);
        break;
    default:
        break;
    }
}

void Append(std::vector<MapObjects::KeyLine>& to, const std::vector<MapObjects::KeyLine>& from,
            std::size_t lines, std::size_t names) {
    for (const MapObjects::KeyLine& key : from)
        to.push_back({key.line + lines, key.nameOffset + names, key.nameLength});
}

void Append(std::vector<std::vector<std::size_t>>& to,
            const std::vector<std::vector<std::size_t>>& from, std::size_t lines) {
    for (std::size_t pass = 0; pass < to.size(); ++pass)
        for (const std::size_t line : from[pass])
            to[pass].push_back(line + lines);
}

} // namespace

// The part count rounds up: 10 bytes in parts of 4 make 3 parts. Empty bytes still get one part,
// and a part size of 0 becomes 1 to avoid dividing by zero. Classes() is called here so that its
// table is built before threads walk the parts.
MapObjectsWalk::MapObjectsWalk(std::string_view bytes, std::size_t partBytes)
    : bytes_(bytes), partBytes_(partBytes == 0 ? 1 : partBytes),
      parts_(bytes.empty() ? 1 : (bytes.size() + partBytes_ - 1) / partBytes_) {
    (void)Classes();
}

// Writes to parts_[k] alone, which is why different parts need no lock between them.
void MapObjectsWalk::WalkPart(std::size_t k) {
    Part& part = parts_[k];
    part.found = Empty();
    const std::size_t from = std::min(bytes_.size(), k * partBytes_);
    const std::size_t to = std::min(bytes_.size(), from + partBytes_);
    // The offsets handed back count from the start of the whole map, while endsBefore counts line
    // ends from the part's start and so serves as the line number within the part.
    part.lineEnds = ForEachLineStartingWithIn(
        bytes_, from, to, '"', [&](std::size_t endsBefore, std::size_t start, std::size_t end) {
            Classify(part.found, endsBefore, bytes_.substr(start, end - start));
        });
}

MapObjects MapObjectsWalk::Result() const {
    MapObjects found = Empty();
    std::size_t targets = 0, aiNames = 0, names = 0;
    for (const Part& part : parts_) {
        targets += part.found.targetLines.size();
        aiNames += part.found.aiNameLines.size();
        names += part.found.names.size();
    }
    found.targetLines.reserve(targets);
    found.aiNameLines.reserve(aiNames);
    found.names.reserve(names);
    std::size_t lines = 0;
    for (const Part& part : parts_) {
        Append(found.targetLines, part.found.targetLines, lines, found.names.size());
        Append(found.aiNameLines, part.found.aiNameLines, lines, found.names.size());
        found.names += part.found.names;
        Append(found.triggerClassLines, part.found.triggerClassLines, lines);
        Append(found.aiClassLines, part.found.aiClassLines, lines);
        lines += part.lineEnds;
    }
    // Line ends alone do not give the count: "a\nb" has one and "a\nb\n" has two, yet both are two
    // lines.
    found.lineCount = LineCount(bytes_, lines, FinalLineEnd::AddsNoLine);
    return found;
}

MapObjects FindMapObjects(std::string_view bytes, int threads, std::size_t partBytes) {
    MapObjectsWalk walk(bytes, partBytes);
    RunTasks(walk.PartCount(), threads, [&](std::size_t k) { walk.WalkPart(k); });
    return walk.Result();
}

} // namespace velmo
