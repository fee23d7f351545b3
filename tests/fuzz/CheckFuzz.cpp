// Reads arbitrary bytes as a script pair and a map, separated by lines
// "#~#" (AI script, level script, map; a missing part is empty, a missing
// map is no map), builds the map's entity index and checks the pair in each
// dialect. What must hold for every input: the model's words lie inside the
// file in reading order at their true lines and columns, its blocks, events,
// actions and directives refer to words and each other in order, the
// game's stops and wanted names to words; every problem is about a place
// inside its file, at the true line and column of its offset, with a
// message on one line; the problems come sorted; the index holds only names
// of the map and finds each of them.

#include "check/ScriptCheck.h"
#include "scan/EntityIndex.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/PairInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using velmo::kNoWord;

// The start of every line: LF, CR LF and CR end lines.
std::vector<std::size_t> LineStarts(std::string_view bytes) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (bytes[i] == '\n' || bytes[i] == '\r')
            starts.push_back(i + 1);
    }
    return starts;
}

void CheckPlace(const std::vector<std::size_t>& starts, std::size_t size, std::size_t offset,
                std::size_t length, std::uint32_t line, std::uint32_t column) {
    FUZZ_CHECK(offset <= size && length <= size - offset);
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    const std::size_t trueLine = static_cast<std::size_t>(after - starts.begin());
    FUZZ_CHECK(line == trueLine);
    FUZZ_CHECK(column == offset - starts[trueLine - 1] + 1);
}

bool WordIndexOk(const velmo::ScriptModel& model, std::uint32_t word) {
    return word == kNoWord || word < model.words.size();
}

void CheckModel(const velmo::ScriptModel& model, const std::vector<std::size_t>& starts) {
    const std::size_t size = model.bytes.size();
    std::size_t end = 0;
    for (const velmo::ScriptWord& word : model.words) {
        FUZZ_CHECK(word.length > 0);
        FUZZ_CHECK(word.offset >= end);
        CheckPlace(starts, size, word.offset, word.length, word.line, word.column);
        end = word.offset + word.length;
        FUZZ_CHECK(model.Text(word).size() <= word.length);
    }
    std::uint32_t nextEvent = 0;
    for (const velmo::ScriptBlock& block : model.blocks) {
        FUZZ_CHECK(WordIndexOk(model, block.name) && WordIndexOk(model, block.open) &&
                   WordIndexOk(model, block.close));
        FUZZ_CHECK(block.name != kNoWord || block.open != kNoWord);
        FUZZ_CHECK(block.firstEvent == nextEvent);
        nextEvent += block.eventCount;
    }
    FUZZ_CHECK(nextEvent == model.events.size());
    std::uint32_t nextAction = 0;
    for (const velmo::ScriptEvent& event : model.events) {
        FUZZ_CHECK(event.headerWordCount > 0);
        FUZZ_CHECK(event.firstHeaderWord + std::size_t(event.headerWordCount) <=
                   model.words.size());
        FUZZ_CHECK(WordIndexOk(model, event.open) && WordIndexOk(model, event.close));
        FUZZ_CHECK(event.firstAction == nextAction);
        nextAction += event.actionCount;
    }
    FUZZ_CHECK(nextAction == model.actions.size());
    for (const velmo::ScriptAction& action : model.actions) {
        FUZZ_CHECK(action.wordCount > 0);
        FUZZ_CHECK(action.firstWord + std::size_t(action.wordCount) <= model.words.size());
        FUZZ_CHECK(action.condition == kNoWord || action.condition < model.directives.size());
    }
    for (const velmo::ScriptDirective& directive : model.directives) {
        FUZZ_CHECK(directive.word + std::size_t(directive.wordCount) <= model.words.size());
        FUZZ_CHECK(model.words[directive.word].IsDirective());
        FUZZ_CHECK(directive.opening == kNoWord || directive.opening < model.directives.size());
    }
    for (const velmo::ReadingStop& stop : model.stops) {
        FUZZ_CHECK(stop.word <= model.words.size());
        FUZZ_CHECK(stop.header == kNoWord || stop.header < stop.word);
    }
    for (const velmo::WantedName& wanted : model.wanted)
        FUZZ_CHECK(wanted.word < model.words.size());
    FUZZ_CHECK(!model.choices.empty() && model.choices.size() <= velmo::kMaxChoices);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velmo::fuzz::PairInput input = velmo::fuzz::SplitPairInput(data, size);
    const auto& parts = input.parts;
    const bool hasMap = input.hasMap;
    const std::string_view map = parts[2];

    const velmo::EntityIndex index = velmo::EntityIndex::Build(map);
    for (std::size_t e = 0; e < index.size(); ++e) {
        FUZZ_CHECK(index.Offset(e) < map.size() && map[index.Offset(e)] == '{');
        for (const auto key :
             {velmo::EntityIndex::Key::Classname, velmo::EntityIndex::Key::Ainame,
              velmo::EntityIndex::Key::Targetname, velmo::EntityIndex::Key::Scriptname}) {
            const std::string_view value = index.Value(e, key);
            if (value.empty())
                continue;
            FUZZ_CHECK(map.find(value) != std::string_view::npos);
            FUZZ_CHECK(index.Has(key, value));
            const std::vector<std::size_t> found = index.Find(key, value);
            FUZZ_CHECK(std::find(found.begin(), found.end(), e) != found.end());
        }
    }

    for (const velmo::Dialect dialect : {velmo::Dialect::Original, velmo::Dialect::Extended}) {
        const velmo::ScriptModel ai = velmo::ReadScript(parts[0], velmo::ScriptKind::Ai, dialect);
        const velmo::ScriptModel level =
            velmo::ReadScript(parts[1], velmo::ScriptKind::Level, dialect);
        const std::vector<std::size_t> aiStarts = LineStarts(parts[0]);
        const std::vector<std::size_t> levelStarts = LineStarts(parts[1]);
        CheckModel(ai, aiStarts);
        CheckModel(level, levelStarts);

        const std::vector<velmo::ScriptProblem> problems =
            velmo::CheckPair(ai, level, hasMap ? &index : nullptr);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const velmo::ScriptProblem& problem = problems[i];
            const bool inAi = problem.file == velmo::ScriptKind::Ai;
            CheckPlace(inAi ? aiStarts : levelStarts, (inAi ? parts[0] : parts[1]).size(),
                       problem.offset, problem.length, problem.line, problem.column);
            FUZZ_CHECK(!problem.message.empty());
            FUZZ_CHECK(problem.message.find_first_of("\r\n") == std::string::npos);
            if (i > 0) {
                const velmo::ScriptProblem& before = problems[i - 1];
                FUZZ_CHECK(before.file < problem.file ||
                           (before.file == problem.file &&
                            (before.line < problem.line ||
                             (before.line == problem.line && before.column <= problem.column))));
            }
        }
        FUZZ_CHECK(
            velmo::CheckPair(parts[0], parts[1], hasMap ? &index : nullptr, dialect).size() ==
            problems.size());
    }
    return 0;
}
