/*
 * Finds the problems of an AI script and a level script checked as a pair, and returns them in
 * order of file, line and column. The CheckPair that takes bytes reads both texts into models and
 * passes them to the one that takes models, which runs a Checker. The Checker indexes both files
 * before it checks either, because a trigger in one may name a block in the other. It then goes
 * through each file's blocks, events and actions, and adds what it finds to the problems already
 * in the model. The map is optional, and the checks that need its entities stay silent without it.
 */
#include "check/ScriptCheck.h"

#include "check/Words.h"
#include "scan/EntityIndex.h"

#include <algorithm>

namespace velmo {

namespace {

// The original game's limits.
constexpr std::uint32_t kMaxEvents = 64;
constexpr std::uint32_t kMaxActions = 64;

// An open-addressing table of ids with their hashes; equality is the
// caller's.
class IdTable {
public:
    // The size is a power of two, so that a mask can replace the modulo, and at least twice the
    // capacity. A capacity of 20 goes 16, 32, 64 and stops, as 64 is not below 40. The table never
    // grows: callers must insert no more than capacity ids, which leaves half the slots free and
    // lets each probe end at one.
    explicit IdTable(std::size_t capacity) {
        std::size_t slots = 16;
        while (slots < capacity * 2)
            slots *= 2;
        slots_.assign(slots, Slot{});
        mask_ = slots - 1;
    }

    // The first id inserted with `hash` for which `equal(id)` holds, or
    // kNoWord.
    template <typename Equal> std::uint32_t Find(std::uint64_t hash, Equal equal) const {
        // Probing moves on one slot at a time, wraps at the end and stops at the first free slot.
        // That is sound because nothing is ever removed. The stored hash is compared first, so
        // equal runs only for likely matches.
        for (std::size_t slot = hash & mask_; slots_[slot].id != kNoWord; slot = (slot + 1) & mask_)
            if (slots_[slot].hash == hash && equal(slots_[slot].id))
                return slots_[slot].id;
        return kNoWord;
    }

    // Does not look for an equal entry, so callers that want only the first of a name call Find
    // beforehand.
    void Insert(std::uint64_t hash, std::uint32_t id) {
        std::size_t slot = hash & mask_;
        while (slots_[slot].id != kNoWord)
            slot = (slot + 1) & mask_;
        slots_[slot] = {hash, id};
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        // kNoWord marks a free slot, so it can never be stored as an id.
        std::uint32_t id = kNoWord;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// A hash of `hash` and `value` whose every bit depends on both (the
// finaliser of splitmix64), so that one name in many blocks spreads over the
// whole table.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    // For a fixed hash, different values always give different results: the multiplier is odd, and
    // each later step can be reversed. CheckBlocks relies on this to keep equal headers of
    // different blocks apart.
    std::uint64_t z = hash ^ (value * 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

const char* FileName(ScriptKind kind) {
    return kind == ScriptKind::Ai ? "the AI script" : "the level script";
}

// One file's blocks by name and events by header, for the checks.
class FileIndex {
public:
    // Only the first block of each name is entered, along with its trigger events. Later blocks of
    // that name and blocks without a name are left out, so a trigger can't be matched to an event
    // in them.
    explicit FileIndex(const ScriptModel& model)
        : model_(model), blocks_(model.blocks.size()), triggers_(model.events.size()) {
        for (std::uint32_t b = 0; b < model.blocks.size(); ++b) {
            const ScriptBlock& block = model.blocks[b];
            if (block.name == kNoWord)
                continue;
            const std::string_view name = model.Text(block.name);
            const std::uint64_t hash = NameHash(name);
            // This searches the table while it is still being filled, so a hit means that an
            // earlier block has the name.
            if (FirstBlock(name, hash) != kNoWord)
                continue;
            blocks_.Insert(hash, b);
            for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
                const ScriptEvent& event = model.events[e];
                if (model.IsTriggerEvent(event))
                    triggers_.Insert(TriggerHash(b, model.Text(event.firstHeaderWord + 1)), e);
            }
        }
    }

    // The first block named `name`, or kNoWord.
    std::uint32_t FirstBlock(std::string_view name, std::uint64_t hash) const {
        // The hash must be NameHash(name). The constructor passes it in so that one hash serves
        // both this search and the insertion.
        return blocks_.Find(hash, [&](std::uint32_t b) {
            return NamesEqual(model_.Text(model_.blocks[b].name), name);
        });
    }
    std::uint32_t FirstBlock(std::string_view name) const {
        return FirstBlock(name, NameHash(name));
    }

    // Whether the first block `block` has the event `trigger EVENT`.
    bool HasTrigger(std::uint32_t block, std::string_view event) const {
        // The block must be an index that FirstBlock returned, not kNoWord. The hash alone doesn't
        // prove that a found event belongs to the block, so its index is also checked against the
        // block's range of events.
        return triggers_.Find(TriggerHash(block, event), [&](std::uint32_t e) {
            const ScriptEvent& found = model_.events[e];
            return e >= model_.blocks[block].firstEvent &&
                   e < model_.blocks[block].firstEvent + model_.blocks[block].eventCount &&
                   NamesEqual(model_.Text(found.firstHeaderWord + 1), event);
        }) != kNoWord;
    }

private:
    static std::uint64_t TriggerHash(std::uint32_t block, std::string_view event) {
        return Mix(NameHash(event), block);
    }

    const ScriptModel& model_;
    IdTable blocks_;
    IdTable triggers_;
};

// Holds references to the models and a plain pointer to the map, so all of them must outlive it.
// One Checker serves for one Run, which moves the collected problems out.
class Checker {
public:
    Checker(const ScriptModel& ai, const ScriptModel& level, const EntityIndex* map)
        : ai_(ai), level_(level), map_(map), aiIndex_(ai), levelIndex_(level) {}

    std::vector<ScriptProblem> Run() {
        for (const ScriptModel* model : {&ai_, &level_}) {
            // The model's own problems are copied in ahead of those found here. As the sort is
            // stable, they also stay ahead of them where both are at the same place.
            problems_.insert(problems_.end(), model->problems.begin(), model->problems.end());
            CheckBlocks(*model, Index(*model));
            CheckActions(*model);
        }
        SortProblems(problems_);
        return std::move(problems_);
    }

private:
    // Tells the models apart by address, so the argument must be ai_ or level_ itself. A copy of
    // the AI model would get the level script's index.
    const FileIndex& Index(const ScriptModel& model) const {
        return &model == &ai_ ? aiIndex_ : levelIndex_;
    }

    void Report(const ScriptModel& model, ProblemKind kind, Severity severity,
                const ScriptWord& word, std::string message) {
        problems_.push_back(ProblemAt(model.kind, kind, severity, word, std::move(message)));
    }

    static std::string Header(const ScriptModel& model, const ScriptEvent& event) {
        return QuoteWords(model, event.firstHeaderWord, event.headerWordCount);
    }

    // A block without a name is identified by the line of its opening word. Here and in the other
    // messages words are quoted from Source, while names are compared through Text.
    static std::string Name(const ScriptModel& model, const ScriptBlock& block) {
        if (block.name == kNoWord)
            return "the block without a name on line " +
                   std::to_string(model.words[block.open].line);
        return "block " + Quote(model.Source(model.words[block.name]));
    }

    // Starts from the word count and mixes in the words one after another, so their order matters.
    // Headers that SameHeader calls equal must hash alike here, or repeated events would go
    // unnoticed.
    static std::uint64_t HeaderHash(const ScriptModel& model, const ScriptEvent& event) {
        std::uint64_t hash = event.headerWordCount;
        for (std::uint32_t w = 0; w < event.headerWordCount; ++w)
            hash = Mix(hash, NameHash(model.Text(event.firstHeaderWord + w)));
        return hash;
    }

    static bool SameHeader(const ScriptModel& model, const ScriptEvent& a, const ScriptEvent& b) {
        // Comparing the counts first keeps a header from matching a longer one that starts with
        // the same words, and keeps the loop within both.
        if (a.headerWordCount != b.headerWordCount)
            return false;
        for (std::uint32_t w = 0; w < a.headerWordCount; ++w)
            if (!NamesEqual(model.Text(a.firstHeaderWord + w), model.Text(b.firstHeaderWord + w)))
                return false;
        return true;
    }

    // Repeated blocks, repeated events, the limits.
    void CheckBlocks(const ScriptModel& model, const FileIndex& index) {
        // One table serves all blocks of the file, so it is sized for all events, and each event
        // is inserted at most once.
        IdTable headers(model.events.size());
        for (std::uint32_t b = 0; b < model.blocks.size(); ++b) {
            const ScriptBlock& block = model.blocks[b];
            if (block.name != kNoWord) {
                const std::string_view name = model.Text(block.name);
                // A named block always finds an entry: itself, or the earlier block that kept it
                // out of the index. So first is never kNoWord here and can be used as an index
                // below.
                const std::uint32_t first = index.FirstBlock(name);
                if (first != b) {
                    const ScriptWord& word = model.words[block.name];
                    Report(model, ProblemKind::RepeatedBlock, Severity::Warning, word,
                           "Second block " + Quote(model.Source(word)) + " (the first is on line " +
                               std::to_string(model.words[model.blocks[first].name].line) +
                               "): only the first block of a name runs");
                }
            }
            // Exactly 64 events pass. From 65 on there is one warning for the block, placed at the
            // event with offset 64, which is the 65th.
            if (block.eventCount > kMaxEvents) {
                const ScriptEvent& event = model.events[block.firstEvent + kMaxEvents];
                Report(model, ProblemKind::TooManyEvents, Severity::Warning,
                       model.words[event.firstHeaderWord],
                       "Event " + std::to_string(kMaxEvents + 1) + " of " + Name(model, block) +
                           " (" + std::to_string(block.eventCount) +
                           " in all): the original game stops at 64 events in one block");
            }
            for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
                const ScriptEvent& event = model.events[e];
                // Mixing in the block index lets the same header appear in different blocks
                // without a warning. SameHeader doesn't compare blocks, so this hash is all that
                // separates them.
                const std::uint64_t hash = Mix(HeaderHash(model, event), b);
                const std::uint32_t first = headers.Find(hash, [&](std::uint32_t other) {
                    return SameHeader(model, model.events[other], event);
                });
                if (first == kNoWord) {
                    // Only the first event of a header is inserted, so every repeat is reported
                    // with the line of that first one.
                    headers.Insert(hash, e);
                } else {
                    Report(
                        model, ProblemKind::RepeatedEvent, Severity::Warning,
                        model.words[event.firstHeaderWord],
                        "Second event " + Header(model, event) + " in " + Name(model, block) +
                            " (the first is on line " +
                            std::to_string(model.words[model.events[first].firstHeaderWord].line) +
                            "): only the first event of a header runs");
                }
                // Unlike the event limit, this one already applies at exactly 64 actions: the
                // warning is placed at offset 63, the 64th action. Events with attributes set are
                // exempt, as they are in CheckActions.
                if (!event.attributes && event.actionCount >= kMaxActions) {
                    const ScriptAction& action = model.actions[event.firstAction + kMaxActions - 1];
                    Report(model, ProblemKind::TooManyActions, Severity::Warning,
                           model.words[action.firstWord],
                           "Action " + std::to_string(kMaxActions) + " of event " +
                               Header(model, event) + " (" + std::to_string(event.actionCount) +
                               " in all): the original game stops at 64 actions in one event");
                }
            }
        }
    }

    void CheckActions(const ScriptModel& model) {
        for (const ScriptEvent& event : model.events) {
            if (event.attributes)
                continue;
            for (std::uint32_t a = event.firstAction; a < event.firstAction + event.actionCount;
                 ++a) {
                const ScriptAction& action = model.actions[a];
                const std::string_view verb = model.Text(action.firstWord);
                // The length test is a cheap filter that spares most verbs the NamesEqual call.
                // The numbers must match the lengths of the literals, 7 for trigger and 11 for
                // alertentity.
                if (verb.size() == 7 && NamesEqual(verb, "trigger"))
                    CheckTrigger(model, action);
                else if (verb.size() == 11 && NamesEqual(verb, "alertentity"))
                    CheckAlertEntity(model, action);
            }
        }
    }

    // Looks for the target in the pair first and turns to the map only when neither file has a
    // block of that name. At most one problem is reported for each action.
    void CheckTrigger(const ScriptModel& model, const ScriptAction& action) {
        const ScriptWord& verb = model.words[action.firstWord];
        // A lambda, so that the quoted text is built only when there is something to report.
        const auto written = [&] { return QuoteWords(model, action.firstWord, action.wordCount); };
        // The count includes the verb, so 3 means verb, name and event. The two reads below depend
        // on this return.
        if (action.wordCount < 3) {
            Report(model, ProblemKind::TriggerArguments, Severity::Error, verb,
                   written() + " needs a block name and an event ('trigger NAME EVENT'): the game "
                               "stops when it runs this line");
            return;
        }
        const std::string_view name = model.Text(action.firstWord + 1);
        const std::string_view eventName = model.Text(action.firstWord + 2);
        bool blockFound = false;
        // Finding the block without the event doesn't end the search, as the other file may have a
        // block of the same name with that event. One match in either file is enough.
        for (const ScriptModel* file : {&ai_, &level_}) {
            const std::uint32_t block = Index(*file).FirstBlock(name);
            if (block == kNoWord)
                continue;
            blockFound = true;
            if (Index(*file).HasTrigger(block, eventName))
                return;
        }
        if (blockFound) {
            std::string blocks;
            for (const ScriptModel* file : {&ai_, &level_}) {
                const std::uint32_t block = Index(*file).FirstBlock(name);
                if (block == kNoWord)
                    continue;
                if (!blocks.empty())
                    blocks += " and ";
                blocks += "line " + std::to_string(file->words[file->blocks[block].name].line);
                if (file != &model)
                    blocks += std::string(" of ") + FileName(file->kind);
            }
            const ScriptWord& eventWord = model.words[action.firstWord + 2];
            Report(model, ProblemKind::MissingTriggerEvent, Severity::Warning, eventWord,
                   written() + ": block " + Quote(model.Source(model.words[action.firstWord + 1])) +
                       " (" + blocks + ") has no event " +
                       Quote("trigger " + std::string(model.Source(eventWord))) +
                       ", so nothing happens");
            return;
        }
        // Without a map nobody can tell whether such an entity exists, so nothing is reported.
        // With one, either key is enough to accept the name.
        if (map_ == nullptr || map_->Has(EntityIndex::Key::Ainame, name) ||
            map_->Has(EntityIndex::Key::Scriptname, name))
            return;
        const ScriptWord& nameWord = model.words[action.firstWord + 1];
        Report(model, ProblemKind::UnknownTriggerTarget, Severity::Warning, nameWord,
               written() + ": no block " + Quote(model.Source(nameWord)) +
                   " in the pair and no entity of that ainame or scriptname in the map, so "
                   "nothing happens");
    }

    void CheckAlertEntity(const ScriptModel& model, const ScriptAction& action) {
        // An alertentity without a name is passed over silently, and the test also guards the read
        // of the second word. The accepted keys differ from those of trigger: targetname or
        // ainame, not scriptname.
        if (map_ == nullptr || action.wordCount < 2)
            return;
        const std::string_view name = model.Text(action.firstWord + 1);
        if (map_->Has(EntityIndex::Key::Targetname, name) ||
            map_->Has(EntityIndex::Key::Ainame, name))
            return;
        const ScriptWord& nameWord = model.words[action.firstWord + 1];
        Report(model, ProblemKind::UnknownAlertTarget, Severity::Warning, nameWord,
               QuoteWords(model, action.firstWord, action.wordCount) +
                   ": no entity of targetname " + "or ainame " + Quote(model.Source(nameWord)) +
                   " in the map, so nothing happens");
    }

    const ScriptModel& ai_;
    const ScriptModel& level_;
    const EntityIndex* map_;
    FileIndex aiIndex_;
    FileIndex levelIndex_;
    std::vector<ScriptProblem> problems_;
};

} // namespace

std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map) {
    // The temporary Checker lives until the end of this statement, and its problems have been
    // moved out by then.
    return Checker(ai, level, map).Run();
}

std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map) {
    // Each thread keeps its two models between checks, so that checking
    // again after an edit reuses their room.
    thread_local ScriptModel ai;
    thread_local ScriptModel level;
    ReadScript(aiBytes, ScriptKind::Ai, ai);
    ReadScript(levelBytes, ScriptKind::Level, level);
    std::vector<ScriptProblem> problems = CheckPair(ai, level, map);
    // The models outlast this call, while the caller's bytes need not, so bytes is reset in both.
    // This has to come after the check, which still works with the models.
    ai.bytes = {};
    level.bytes = {};
    return problems;
}

// Files come in the order of their ScriptKind values. Problems at the same line and column keep
// the order in which they were added, so the output is the same each time.
void SortProblems(std::vector<ScriptProblem>& problems) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ScriptProblem& a, const ScriptProblem& b) {
                         if (a.file != b.file)
                             return a.file < b.file;
                         if (a.line != b.line)
                             return a.line < b.line;
                         return a.column < b.column;
                     });
}

} // namespace velmo
