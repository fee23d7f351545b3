/*
 * Collects trigger targets and AI names by plain searching. Each pass looks for lines equal to a
 * class line, then searches forward from a few lines above it for a key line and takes that line's
 * second field. A search hands its result over in foundName, which the scan appends to a front end
 * list only when the search succeeded. The clean-ups then work on those lists in place, before the
 * matching ready step.
 */
#include "tests/scan/ReferenceScanner.h"

#include <vector>

namespace velmo::reference {

// Cuts one field per round off the front of `rest`; the text after the last separator counts as a
// field too. For "a b" split at spaces, field 1 is "a" and field 2 is "b". Field 3 is empty,
// because the counter stops at 2. Two separators in a row enclose an empty field.
std::string ExtractField(std::string_view line, char separator, std::size_t n) {
    std::string rest(line);
    std::string field;
    std::size_t counter = 1;
    std::size_t position = 1;
    while (counter <= n && position != 0) {
        const std::size_t place = rest.find(separator);
        position = place == std::string::npos ? 0 : place + 1;
        if (position != 0) {
            field = rest.substr(0, position - 1);
            rest.erase(0, position);
            ++counter;
        } else {
            field = rest;
        }
    }
    return counter < n ? std::string() : field;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false; // bytes seen since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // CR LF is one line end: "a\r\nb" gives two lines, where counting both bytes would put
            // an empty line between them.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

bool ReferenceScanner::FindTargetName(std::ptrdiff_t start) {
    return FindName(start, "\"target\"");
}

bool ReferenceScanner::FindAiName(std::ptrdiff_t start) {
    return FindName(start, "\"ainame\"");
}

// The search runs on to the last line; neither braces nor the class line stop it. A negative
// start, as for a class line on the first lines, becomes 0.
bool ReferenceScanner::FindName(std::ptrdiff_t start, const std::string& key) {
    const MapLines& lines = frontEnd_.LineList();
    std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start);
    while (i < lines.size() && ExtractField(lines[i], ' ', 1) != key)
        ++i;
    if (i >= lines.size()) {
        foundName.clear();
        return false;
    }
    // The value ends at the next space, so `"target" "door 1"` yields `"door` and, without its
    // quote, door. Two spaces after the key give an empty name, which still counts as found.
    std::string value = ExtractField(lines[i], ' ', 2);
    foundName = value;
    for (std::size_t quote = value.find('"'); quote != std::string::npos; quote = value.find('"')) {
        value.erase(quote, 1);
        foundName = value;
        frontEnd_.PumpMessages();
    }
    return true;
}

void ReferenceScanner::ScanTriggers() {
    frontEnd_.TriggerScanStart();
    // The line list is read only after the start step, since a front end may load the map in that
    // step.
    const MapLines& lines = frontEnd_.LineList();
    const std::size_t count = lines.size();
    const struct {
        const char* classLine;
        std::ptrdiff_t above;
    } passes[] = {{"\"classname\" \"ai_trigger\"", 2},
                  {"\"classname\" \"target_script_trigger\"", 5}};
    // One full pass per class puts the names of all ai_trigger lines before those of
    // target_script_trigger lines, wherever they stand in the map.
    for (const auto& pass : passes) {
        for (std::size_t i = 0; i < count; ++i) {
            if (lines[i] != pass.classLine)
                continue;
            const bool found = FindTargetName(static_cast<std::ptrdiff_t>(i) - pass.above);
            frontEnd_.PumpMessages();
            if (found)
                frontEnd_.TriggerList().push_back(foundName);
            frontEnd_.PumpMessages();
        }
    }
    RemoveDuplicateTriggers();
    frontEnd_.PumpMessages();
    frontEnd_.TriggerListReady();
    frontEnd_.PumpMessages();
}

void ReferenceScanner::ScanAis() {
    frontEnd_.AiScanStart();
    const MapLines& lines = frontEnd_.LineList();
    const std::size_t count = lines.size();
    const char* const classes[] = {
        "ai_american",  "ai_blackguard", "ai_eliteguard", "ai_soldier",      "ai_zombie",
        "ai_warzombie", "ai_femzombie",  "ai_venom",      "ai_loper",        "ai_boss_helga",
        "ai_heinrich",  "ai_partisan",   "ai_civilian",   "ai_supersoldier", "ai_protosoldier"};
    // The order of the classes decides the order of the AI list; within one class the names follow
    // the lines.
    for (const char* name : classes) {
        const std::string classLine = std::string("\"classname\" \"") + name + "\"";
        for (std::size_t i = 0; i < count; ++i) {
            if (lines[i] != classLine)
                continue;
            const bool found = FindAiName(static_cast<std::ptrdiff_t>(i) - 3);
            frontEnd_.PumpMessages();
            if (found)
                frontEnd_.AiList().push_back(foundName);
            frontEnd_.PumpMessages();
        }
    }
    // This cleans the trigger list again, not the AI list, so repeated AI names stay.
    RemoveDuplicateTriggers();
    frontEnd_.PumpMessages();
    RemovePlayerEntries();
    frontEnd_.PumpMessages();
    frontEnd_.AiListReady();
    frontEnd_.PumpMessages();
}

void ReferenceScanner::RemoveDuplicateTriggers() {
    std::vector<std::string>& names = frontEnd_.TriggerList();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t j = i + 1;
        while (j < names.size()) {
            const bool same = names[j] == names[i];
            frontEnd_.PumpMessages();
            if (same) {
                // The next name moves into place j, so j must stand still after an erase. The
                // first of equal names survives: old, gate, old becomes old, gate.
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(j));
                frontEnd_.PumpMessages();
            } else {
                ++j;
            }
        }
    }
}

void ReferenceScanner::RemovePlayerEntries() {
    std::vector<std::string>& names = frontEnd_.AiList();
    std::size_t i = 0;
    while (i < names.size()) {
        // The comparison is exact, so "Player" stays in the list.
        const bool player = names[i] == "player";
        frontEnd_.PumpMessages();
        if (player) {
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            frontEnd_.PumpMessages();
        } else {
            ++i;
        }
    }
}

void ReferenceScanner::ScanMap() {
    ScanTriggers();
    frontEnd_.PumpMessages();
    ScanAis();
    frontEnd_.PumpMessages();
    frontEnd_.ClosingStep();
}

} // namespace velmo::reference
