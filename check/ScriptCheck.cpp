#include "check/ScriptCheck.h"

#include "check/Words.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <unordered_map>

namespace velmo {

namespace {

// A hash of `hash` and `value` whose every bit depends on both (the
// finaliser of splitmix64), so that one name in many blocks spreads over the
// whole table.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    std::uint64_t z = hash ^ (value * 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::string Header(const ScriptModel& model, const ScriptEvent& event) {
    return QuoteWords(model, event.firstHeaderWord, event.headerWordCount);
}

// The header's words as the game reads them, joined by blanks.
std::string HeaderText(const ScriptModel& model, const ScriptEvent& event) {
    std::string text;
    for (std::uint32_t w = 0; w < event.headerWordCount; ++w) {
        if (w > 0)
            text += ' ';
        text += model.Text(event.firstHeaderWord + w);
    }
    return text;
}

std::string Name(const ScriptModel& model, const ScriptBlock& block) {
    if (block.name == kNoWord)
        return "the block without a name";
    return "block " + Quote(model.Source(model.words[block.name]));
}

std::vector<std::string> NamesOf(const ScriptModel& model, const ScriptBlock& block) {
    if (block.name == kNoWord)
        return {};
    return {std::string(model.Text(block.name))};
}

std::uint64_t HeaderHash(const ScriptModel& model, const ScriptEvent& event) {
    std::uint64_t hash = event.headerWordCount;
    for (std::uint32_t w = 0; w < event.headerWordCount; ++w)
        hash = Mix(hash, NameHash(model.Text(event.firstHeaderWord + w)));
    return hash;
}

bool SameHeader(const ScriptModel& model, const ScriptEvent& a, const ScriptEvent& b) {
    if (a.headerWordCount != b.headerWordCount)
        return false;
    for (std::uint32_t w = 0; w < a.headerWordCount; ++w)
        if (!NamesEqual(model.Text(a.firstHeaderWord + w), model.Text(b.firstHeaderWord + w)))
            return false;
    return true;
}

bool IsVerb(std::string_view word, std::string_view verb) {
    return word.size() == verb.size() && NamesEqual(word, verb);
}

// The checks of one segment of one file of a pair.
class SegmentChecker {
public:
    SegmentChecker(const ScriptModel& ai, const ScriptModel& level, ScriptKind file,
                   const EntityIndex* map, const PairNames& names, std::vector<ScriptProblem>& out,
                   std::vector<std::uint64_t>* lookups)
        : ai_(ai), level_(level), model_(file == ScriptKind::Ai ? ai : level), map_(map),
          names_(names), out_(out), lookups_(lookups) {}

    void Run(std::uint32_t segment, SegmentChecks which) {
        own_ = (int(which) & int(SegmentChecks::Own)) != 0;
        named_ = (int(which) & int(SegmentChecks::Names)) != 0;
        const ScriptSegment& start = model_.segments[segment];
        const bool last = segment + 1 == model_.segments.size();
        const std::uint32_t endBlock =
            last ? std::uint32_t(model_.blocks.size()) : model_.segments[segment + 1].firstBlock;
        const std::uint32_t endAction =
            last ? std::uint32_t(model_.actions.size()) : model_.segments[segment + 1].firstAction;
        for (std::uint32_t b = start.firstBlock; b < endBlock; ++b)
            CheckBlock(b);
        // The events of the segment's blocks, in file order: each action's
        // event is the one whose actions hold it.
        std::uint32_t event = endBlock > start.firstBlock ? start.firstEvent : 0;
        for (std::uint32_t a = start.firstAction; a < endAction; ++a) {
            while (model_.events[event].firstAction + model_.events[event].actionCount <= a)
                ++event;
            if (!model_.events[event].attributes)
                CheckAction(model_.actions[a]);
        }
    }

private:
    void LookUp(std::string_view name) {
        if (lookups_ != nullptr)
            lookups_->push_back(NameHash(name));
    }

    ScriptProblem& Report(ProblemKind kind, Severity severity, const ScriptWord& word,
                          std::string message, std::vector<RelatedPlace> related = {},
                          std::vector<std::string> names = {}) {
        ScriptProblem& problem =
            out_.emplace_back(ProblemAt(model_.kind, kind, severity, word, std::move(message)));
        problem.related = std::move(related);
        problem.names = std::move(names);
        return problem;
    }

    // Repeated blocks, repeated events, the limits.
    void CheckBlock(std::uint32_t b) {
        const ScriptModel& model = model_;
        const ScriptBlock& block = model.blocks[b];
        // Each name of the block: a later block of a name never runs.
        for (std::uint32_t n = 0; named_ && block.name != kNoWord && n < block.nameCount; ++n) {
            const std::string_view name = model.Text(block.name + n);
            LookUp(name);
            const std::uint32_t first = names_.FirstBlock(model.kind, name);
            if (first == b || first == kNoWord ||
                !model.Within(block.condition, model.blocks[first].condition))
                continue;
            const ScriptWord& word = model.words[block.name + n];
            const ScriptBlock& earlier = model.blocks[first];
            std::uint32_t spelled = earlier.name;
            for (std::uint32_t m = 0; m < earlier.nameCount; ++m)
                if (NamesEqual(model.Text(earlier.name + m), name))
                    spelled = earlier.name + m;
            const ScriptWord& firstName = model.words[spelled];
            Report(ProblemKind::RepeatedBlock, Severity::Warning, word,
                   "Second block " + Quote(model.Source(word)) +
                       ": only the first block of a name runs",
                   {RelatedAt(model.kind, firstName,
                              "the first block " + Quote(model.Source(firstName)))},
                   {std::string(name)});
        }
        if (!own_)
            return;
        // Repeated headers, by their hashes.
        headers_.clear();
        for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
            const ScriptEvent& event = model.events[e];
            const std::uint64_t hash = HeaderHash(model, event);
            std::uint32_t first = kNoWord;
            for (auto [at, end] = headers_.equal_range(hash); at != end; ++at)
                if (SameHeader(model, model.events[at->second], event) &&
                    model.Within(event.condition, model.events[at->second].condition) &&
                    (first == kNoWord || at->second < first))
                    first = at->second;
            if (first == kNoWord) {
                headers_.emplace(hash, e);
            } else {
                std::vector<std::string> names = NamesOf(model, block);
                names.push_back(HeaderText(model, event));
                Report(ProblemKind::RepeatedEvent, Severity::Warning,
                       model.words[event.firstHeaderWord],
                       "Second event " + Header(model, event) + " in " + Name(model, block) +
                           ": only the first event of a header runs",
                       {RelatedAt(model.kind, model.words[model.events[first].firstHeaderWord],
                                  "the first event " + Header(model, model.events[first]))},
                       std::move(names));
            }
        }
    }

    void CheckAction(const ScriptAction& action) {
        const std::string_view verb = model_.Text(action.firstWord);
        if (IsVerb(verb, "trigger"))
            CheckTrigger(action);
        else if (own_ && IsVerb(verb, "alertentity"))
            CheckAlertEntity(action);
    }

    void CheckTrigger(const ScriptAction& action) {
        const ScriptModel& model = model_;
        const ScriptWord& verb = model.words[action.firstWord];
        const auto written = [&] { return QuoteWords(model, action.firstWord, action.wordCount); };
        if (action.wordCount < 3) {
            if (!own_)
                return;
            std::vector<std::string> names;
            if (action.wordCount == 2)
                names.emplace_back(model.Text(action.firstWord + 1));
            Report(ProblemKind::TriggerArguments, Severity::Error, verb,
                   written() + " needs a block name and an event ('trigger NAME EVENT'): the game "
                               "stops when it runs this line",
                   {}, std::move(names));
            return;
        }
        if (!named_)
            return;
        const std::string_view name = model.Text(action.firstWord + 1);
        const std::string_view eventName = model.Text(action.firstWord + 2);
        LookUp(name);
        bool blockFound = false;
        for (const ScriptModel* file : {&ai_, &level_}) {
            const PairNames::Name* found = names_.Find(file->kind, name);
            if (found == nullptr)
                continue;
            blockFound = true;
            if (PairNames::HasTrigger(*found, eventName))
                return;
        }
        const std::vector<std::string> names{std::string(name), std::string(eventName)};
        if (blockFound) {
            std::vector<RelatedPlace> blocks;
            for (const ScriptModel* file : {&ai_, &level_}) {
                const std::uint32_t block = names_.FirstBlock(file->kind, name);
                if (block == kNoWord)
                    continue;
                const ScriptWord& blockName = file->words[file->blocks[block].name];
                blocks.push_back(
                    RelatedAt(file->kind, blockName, "block " + Quote(file->Source(blockName))));
            }
            const ScriptWord& eventWord = model.words[action.firstWord + 2];
            Report(ProblemKind::MissingTriggerEvent, Severity::Warning, eventWord,
                   written() + ": block " + Quote(model.Source(model.words[action.firstWord + 1])) +
                       " has no event " + Quote("trigger " + std::string(model.Source(eventWord))) +
                       ", so nothing happens",
                   std::move(blocks), names);
            return;
        }
        if (map_ == nullptr || map_->Has(EntityIndex::Key::Ainame, name) ||
            map_->Has(EntityIndex::Key::Scriptname, name))
            return;
        const ScriptWord& nameWord = model.words[action.firstWord + 1];
        Report(ProblemKind::UnknownTriggerTarget, Severity::Warning, nameWord,
               written() + ": no block " + Quote(model.Source(nameWord)) +
                   " in the pair and no entity of that ainame or scriptname in the map, so "
                   "nothing happens",
               {}, names);
    }

    void CheckAlertEntity(const ScriptAction& action) {
        const ScriptModel& model = model_;
        if (map_ == nullptr || action.wordCount < 2)
            return;
        const std::string_view name = model.Text(action.firstWord + 1);
        if (map_->Has(EntityIndex::Key::Targetname, name) ||
            map_->Has(EntityIndex::Key::Ainame, name))
            return;
        const ScriptWord& nameWord = model.words[action.firstWord + 1];
        Report(ProblemKind::UnknownAlertTarget, Severity::Warning, nameWord,
               QuoteWords(model, action.firstWord, action.wordCount) +
                   ": no entity of targetname " + "or ainame " + Quote(model.Source(nameWord)) +
                   " in the map, so nothing happens",
               {}, {std::string(name)});
    }

    const ScriptModel& ai_;
    const ScriptModel& level_;
    const ScriptModel& model_;
    const EntityIndex* map_;
    const PairNames& names_;
    std::vector<ScriptProblem>& out_;
    std::vector<std::uint64_t>* lookups_;
    bool own_ = true;
    bool named_ = true;
    std::unordered_multimap<std::uint64_t, std::uint32_t> headers_;
};

bool PlaceBefore(const ScriptProblem& a, const ScriptProblem& b) {
    if (a.line != b.line)
        return a.line < b.line;
    return a.column < b.column;
}

} // namespace

// --- Segments

std::uint64_t SegmentNamesPrint(const ScriptModel& model, std::uint32_t segment) {
    const ScriptSegment& start = model.segments[segment];
    const std::uint32_t end = segment + 1 == model.segments.size()
                                  ? std::uint32_t(model.blocks.size())
                                  : model.segments[segment + 1].firstBlock;
    // The bytes as they are written: the checks quote names as the file
    // spells them.
    const auto bytesHash = [](std::string_view text) {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        return hash;
    };
    std::uint64_t print = Mix(0x5eed, end - start.firstBlock);
    for (std::uint32_t b = start.firstBlock; b < end; ++b) {
        const ScriptBlock& block = model.blocks[b];
        print = Mix(print,
                    block.name == kNoWord ? 1 : bytesHash(model.Source(model.words[block.name])));
        for (std::uint32_t n = 1; block.name != kNoWord && n < block.nameCount; ++n)
            print = Mix(print, bytesHash(model.Source(model.words[block.name + n])) ^ 4);
        for (const ScriptEvent& event : model.Events(block))
            if (model.IsTriggerEvent(event))
                print =
                    Mix(print, bytesHash(model.Source(model.words[event.firstHeaderWord + 1])) ^ 2);
    }
    return print;
}

bool LooksUpPairNames(ProblemKind kind) {
    return kind == ProblemKind::RepeatedBlock || kind == ProblemKind::MissingTriggerEvent ||
           kind == ProblemKind::UnknownTriggerTarget;
}

void CheckSegment(const ScriptModel& ai, const ScriptModel& level, ScriptKind file,
                  std::uint32_t segment, const EntityIndex* map, const PairNames& names,
                  SegmentChecks which, std::vector<ScriptProblem>& out,
                  std::vector<std::uint64_t>* lookups) {
    SegmentChecker(ai, level, file, map, names, out, lookups).Run(segment, which);
}

std::vector<ScriptProblem> SegmentProblems(const ScriptModel& model, std::uint32_t segment,
                                           std::vector<ScriptProblem> checks) {
    const std::uint32_t first = model.segments[segment].firstProblem;
    const std::uint32_t end = segment + 1 == model.segments.size()
                                  ? std::uint32_t(model.problems.size())
                                  : model.segments[segment + 1].firstProblem;
    std::vector<ScriptProblem> problems;
    problems.reserve(end - first + checks.size());
    problems.insert(problems.end(), model.problems.begin() + first, model.problems.begin() + end);
    std::stable_sort(problems.begin(), problems.end(), PlaceBefore);
    std::stable_sort(checks.begin(), checks.end(), PlaceBefore);
    std::vector<ScriptProblem> merged;
    merged.reserve(problems.size() + checks.size());
    std::merge(std::make_move_iterator(problems.begin()), std::make_move_iterator(problems.end()),
               std::make_move_iterator(checks.begin()), std::make_move_iterator(checks.end()),
               std::back_inserter(merged), PlaceBefore);
    return merged;
}

// --- The whole pair

std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map) {
    const PairNames names(ai, level);
    std::vector<ScriptProblem> problems;
    std::vector<ScriptProblem> checks;
    for (const ScriptModel* model : {&ai, &level}) {
        for (std::uint32_t s = 0; s < model->segments.size(); ++s) {
            checks.clear();
            CheckSegment(ai, level, model->kind, s, map, names, SegmentChecks::All, checks);
            std::vector<ScriptProblem> segment = SegmentProblems(*model, s, std::move(checks));
            checks = {};
            problems.insert(problems.end(), std::make_move_iterator(segment.begin()),
                            std::make_move_iterator(segment.end()));
        }
    }
    return problems;
}

std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map) {
    return CheckPair(aiBytes, levelBytes, map, Dialect::Original);
}

std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map, Dialect dialect) {
    // Each thread keeps its two models between checks, so that checking
    // again after an edit reuses their room.
    thread_local ScriptModel ai;
    thread_local ScriptModel level;
    ReadScript(aiBytes, ScriptKind::Ai, dialect, ai);
    ReadScript(levelBytes, ScriptKind::Level, dialect, level);
    std::vector<ScriptProblem> problems = CheckPair(ai, level, map);
    ai.bytes = {};
    level.bytes = {};
    return problems;
}

std::string DescribePlace(const RelatedPlace& place, ScriptKind file) {
    std::string text = "line " + std::to_string(place.line);
    if (place.file != PlaceFileOf(file))
        text += place.file == PlaceFile::Ai      ? " of the AI script"
                : place.file == PlaceFile::Level ? " of the level script"
                                                 : " of the map";
    return text + ": " + place.what;
}

std::string DescribeProblem(const ScriptProblem& problem) {
    std::string text = problem.message;
    for (const RelatedPlace& place : problem.related)
        text += "\n  " + DescribePlace(place, problem.file);
    return text;
}

void SortProblems(std::vector<ScriptProblem>& problems) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ScriptProblem& a, const ScriptProblem& b) {
                         if (a.file != b.file)
                             return a.file < b.file;
                         return PlaceBefore(a, b);
                     });
}

} // namespace velmo
