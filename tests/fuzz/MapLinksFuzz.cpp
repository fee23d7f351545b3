// Reads arbitrary bytes as a script pair and a map, separated by lines
// "#~#" (as the checker's target does), and runs the links of the map view
// on every word and every entity. What must hold for every input: the
// entity a word names has that name (or, for a trailing `*`, a name it
// starts); a route's markers are ai_markers of the names its steps give; a
// mark leads to a name of a block header, the entity's name, in its file,
// or to lines that give one of its names, in order; the problems by entity
// come once per entity, in map order, the same whole or in parts; a missing
// name is none the checks find in the map, and the unnamed entities come in
// map order.

#include "check/MapNames.h"
#include "check/ScriptCheck.h"
#include "maplink/MapLinks.h"
#include "scan/EntityIndex.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/PairInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using velmo::EntityIndex;
using velmo::kNoWord;
using velmo::ScriptKind;
using velmo::ScriptModel;
using Key = EntityIndex::Key;

constexpr velmo::Dialect kDialect = velmo::Dialect::Extended;
// Enough words and entities to reach every kind of each, quickly.
constexpr std::uint32_t kWords = 1500;
constexpr std::size_t kEntities = 300;

bool StartsWithName(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && velmo::NamesEqual(text.substr(0, start.size()), start);
}

// Whether the entity has `name` (or, as a prefix, a name it starts) as one
// of its ainames, targetnames or scriptnames (a key may stand twice).
bool HasName(const EntityIndex& map, std::size_t entity, std::string_view name) {
    const bool prefix = name.size() > 1 && name.back() == '*';
    if (prefix)
        name.remove_suffix(1);
    for (std::size_t k = 0; k < map.PairCount(entity); ++k) {
        const EntityIndex::KeyValue pair = map.Pair(entity, k);
        if (!velmo::NamesEqual(pair.key, "ainame") && !velmo::NamesEqual(pair.key, "targetname") &&
            !velmo::NamesEqual(pair.key, "scriptname"))
            continue;
        if (prefix ? StartsWithName(pair.value, name) : velmo::NamesEqual(pair.value, name))
            return true;
    }
    return false;
}

// The word at `place`, or kNoWord.
std::uint32_t WordOf(const ScriptModel& model, const velmo::ScriptPlace& place) {
    FUZZ_CHECK(place.file == model.kind);
    const auto word = std::lower_bound(
        model.words.begin(), model.words.end(), place.offset,
        [](const velmo::ScriptWord& w, std::uint32_t at) { return w.offset < at; });
    if (word == model.words.end() || word->offset != place.offset)
        return kNoWord;
    return std::uint32_t(word - model.words.begin());
}

void CheckWords(velmo::PairModels pair, const ScriptModel& model, const EntityIndex& map) {
    for (std::uint32_t w = 0; w < model.words.size() && w < kWords; ++w) {
        const std::size_t offset = model.words[w].offset;
        const std::optional<std::size_t> entity = velmo::EntityAt(model, kDialect, map, offset);
        if (entity) {
            FUZZ_CHECK(*entity < map.size());
            FUZZ_CHECK(HasName(map, *entity, model.Text(w)));
        }
        if (model.kind != ScriptKind::Ai)
            continue;
        const velmo::Route route = velmo::RouteAt(pair.ai, kDialect, map, offset);
        for (const velmo::RouteStep& step : route.steps) {
            if (!step.entity)
                continue;
            FUZZ_CHECK(*step.entity < map.size());
            FUZZ_CHECK(velmo::NamesEqual(map.Value(*step.entity, Key::Classname), "ai_marker"));
            FUZZ_CHECK(HasName(map, *step.entity, step.name));
        }
        if (route.character)
            FUZZ_CHECK(*route.character < map.size() && !route.steps.empty());
    }
}

void CheckMarks(velmo::PairModels pair, const EntityIndex& map) {
    for (std::size_t e = 0; e < map.size() && e < kEntities; ++e) {
        const velmo::MarkLink link = velmo::LinkOfEntity(pair, kDialect, map, e);
        switch (link.kind) {
        case velmo::MarkLink::Kind::Block: {
            const ScriptModel& model = pair.Of(link.place.file);
            const std::uint32_t word = WordOf(model, link.place);
            FUZZ_CHECK(word != kNoWord);
            const Key key = link.place.file == ScriptKind::Ai ? Key::Ainame : Key::Scriptname;
            FUZZ_CHECK(velmo::NamesEqual(model.Text(word), map.Value(e, key)));
            FUZZ_CHECK(std::any_of(
                model.blocks.begin(), model.blocks.end(), [&](const velmo::ScriptBlock& b) {
                    return b.name != kNoWord && word >= b.name && word < b.name + b.nameCount;
                }));
            break;
        }
        case velmo::MarkLink::Kind::Lines:
            FUZZ_CHECK(!link.lines.empty());
            for (std::size_t i = 0; i < link.lines.size(); ++i) {
                const velmo::ScriptPlace& place = link.lines[i].place;
                const std::uint32_t word = WordOf(pair.Of(place.file), place);
                FUZZ_CHECK(word != kNoWord);
                FUZZ_CHECK(HasName(map, e, pair.Of(place.file).Text(word)));
                if (i > 0) {
                    const velmo::ScriptPlace& before = link.lines[i - 1].place;
                    FUZZ_CHECK(before.file < place.file ||
                               (before.file == place.file && before.offset < place.offset));
                }
            }
            break;
        case velmo::MarkLink::Kind::None:
            FUZZ_CHECK(link.lines.empty() && !link.message.empty());
            break;
        }
    }
}

void CheckProblems(const ScriptModel& ai, const ScriptModel& level, const EntityIndex& map) {
    const std::vector<velmo::ScriptProblem> problems = velmo::CheckPair(ai, level, &map);
    const std::vector<velmo::EntityProblem> whole = velmo::ProblemsByEntity(problems, map);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        FUZZ_CHECK(whole[i].entity < map.size() && whole[i].count >= 1);
        FUZZ_CHECK(i == 0 || whole[i - 1].entity < whole[i].entity);
    }
    const std::size_t half = problems.size() / 2;
    std::vector<velmo::EntityProblem> parts =
        velmo::ProblemsByEntity(std::span(problems).first(half), map);
    velmo::JoinEntityProblems(parts,
                              velmo::ProblemsByEntity(std::span(problems).subspan(half), map));
    FUZZ_CHECK(parts.size() == whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        FUZZ_CHECK(parts[i].entity == whole[i].entity && parts[i].count == whole[i].count &&
                   parts[i].severity == whole[i].severity);
}

void CheckSideLists(velmo::PairModels pair, const EntityIndex& map) {
    const velmo::MapNames names(map);
    const velmo::SideLists lists = velmo::CollectSideLists(pair, kDialect, map, names);
    for (const velmo::MissingName& missing : lists.missing) {
        std::string_view name = missing.name;
        const bool prefix = missing.prefix;
        if (prefix)
            name.remove_suffix(1);
        FUZZ_CHECK(missing.uses >= 1);
        FUZZ_CHECK(!names.Knows(kDialect, missing.nameSpaces, name, prefix));
    }
    for (std::size_t i = 0; i < lists.unnamed.size(); ++i)
        FUZZ_CHECK(lists.unnamed[i] < map.size() &&
                   (i == 0 || lists.unnamed[i - 1] < lists.unnamed[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velmo::fuzz::PairInput input = velmo::fuzz::SplitPairInput(data, size);
    const ScriptModel ai = velmo::ReadScript(input.parts[0], ScriptKind::Ai);
    const ScriptModel level = velmo::ReadScript(input.parts[1], ScriptKind::Level);
    const EntityIndex map = EntityIndex::Build(input.parts[2]);
    const velmo::PairModels pair{ai, level};
    CheckWords(pair, ai, map);
    CheckWords(pair, level, map);
    CheckMarks(pair, map);
    CheckProblems(ai, level, map);
    CheckSideLists(pair, map);
    return 0;
}
