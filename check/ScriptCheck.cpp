#include "check/ScriptCheck.h"

#include "check/ActionArguments.h"
#include "check/Dialect.h"
#include "check/Words.h"
#include "core/ParallelTasks.h"
#include "language/Arguments.h"
#include "language/Items.h"
#include "language/Limits.h"
#include "language/Suggest.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace velmo {

namespace {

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

// Whether `code` says a name of the map is unknown: such a condition is
// decided only with a map.
bool IsMapNameCode(StopCode code) {
    switch (code) {
    case StopCode::UnknownAiName:
    case StopCode::UnknownTargetName:
    case StopCode::UnknownMarker:
    case StopCode::UnknownSpline:
    case StopCode::UnknownName:
        return true;
    default:
        return false;
    }
}

// The game's own message with its argument filled in, a slot's largest
// value for %i, its colour codes ("^1") and the line it names left out (the
// place of the problem says it, and moves with the text), on one line.
std::string GameMessage(std::string_view message, std::string_view argument, const ArgSlot* slot) {
    std::string text;
    for (std::size_t at = 0; at < message.size(); ++at) {
        const char c = message[at];
        if (c == '^' && at + 1 < message.size() && message[at + 1] >= '0' &&
            message[at + 1] <= '9') {
            ++at;
            continue;
        }
        if (message.substr(at).starts_with(" (line %d)")) {
            at += std::string_view(" (line %d)").size() - 1;
            continue;
        }
        if (c == '%' && at + 1 < message.size()) {
            const char what = message[at + 1];
            if (what == 's') {
                // As Quote shows it, without the quotes around it: a control
                // byte as \xNN, so that the message stays on one line.
                const std::string shown = Quote(argument);
                text += std::string_view(shown).substr(1, shown.size() - 2);
                ++at;
                continue;
            }
            if (what == 'i' && slot != nullptr && slot->hasRange) {
                text += std::to_string(slot->max);
                ++at;
                continue;
            }
        }
        // The game's own line breaks become one blank: a message is a line.
        if (static_cast<unsigned char>(c) < 32) {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            continue;
        }
        text += c;
    }
    return text;
}

// What the game does when a condition holds, in words, to follow what is
// wrong: ": the game stops when it runs this line", ", so the line does
// nothing".
std::string Consequence(const StopCondition& condition) {
    const bool load = condition.time == StopTime::Load;
    const bool sure = condition.certainty == Certainty::High;
    switch (condition.outcome) {
    case Outcome::Fatal:
        return std::string(sure ? ": the game stops" : ": the game likely stops") +
               (load ? " loading the level" : " when it runs this line");
    case Outcome::Crash:
        return std::string(sure ? ": the game crashes" : ": the game likely crashes") +
               (load ? " loading the level" : " when it runs this line");
    case Outcome::Hang:
        return ": the action never completes, so the rest of its event never runs";
    case Outcome::Nothing:
        return ", so the line does nothing";
    case Outcome::Undefined:
        return ": the game then reads outside its table, and what follows is not known";
    }
    return {};
}

Severity SeverityOf(const StopCondition& condition) {
    const bool stops = condition.outcome == Outcome::Fatal || condition.outcome == Outcome::Crash;
    return stops && condition.certainty == Certainty::High ? Severity::Error : Severity::Warning;
}

// "'a', 'b' or 'c'".
std::string Alternatives(std::span<const std::string_view> names) {
    std::string text;
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (n > 0)
            text += n + 1 == names.size() ? " or " : ", ";
        text += Quote(names[n]);
    }
    return text;
}

// The keywords a slot takes in `dialect`, for a message (at most 12).
std::string KeywordsOf(const ArgSlot& slot, Dialect dialect) {
    if (slot.words == nullptr)
        return {};
    std::vector<std::string_view> words;
    for (const Keyword& keyword : slot.words->words)
        if (keyword.dialects & DialectBit(dialect))
            words.push_back(keyword.word);
    if (words.size() > 12) {
        words.resize(12);
        return Alternatives(words) + ", ...";
    }
    return Alternatives(words);
}

// The classnames and pickup names of the dialect's items, for "did you mean".
std::span<const std::string_view> ItemNames(Dialect dialect) {
    static const auto names = [] {
        std::array<std::vector<std::string_view>, 2> lists;
        for (const Dialect d : {Dialect::Original, Dialect::Extended}) {
            std::vector<std::string_view>& list = lists[d == Dialect::Original ? 0 : 1];
            const auto add = [&](std::string_view name) {
                if (!name.empty() &&
                    std::none_of(list.begin(), list.end(),
                                 [&](std::string_view n) { return NamesEqual(n, name); }))
                    list.push_back(name);
            };
            for (const Item* item : Items(d)) {
                add(item->classname);
                add(item->pickup);
            }
        }
        return lists;
    }();
    return names[dialect == Dialect::Original ? 0 : 1];
}

// A name without the double quotes the file wrapped it in, which an action
// that reads its whole text keeps.
std::string_view Unquoted(std::string_view name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return name.substr(1, name.size() - 2);
    return name;
}

std::string DidYouMean(const Suggestions& suggestions) {
    if (suggestions.count == 0)
        return {};
    return " (did you mean " + Alternatives(suggestions.List()) + "?)";
}

// A condition of an action as one of its forms meets it in one dialect:
// the slot it is about (-1 for the line as a whole), and whether it says no
// more than that the slot lacks its word, which the checks decide without
// Evaluate.
struct FormCondition {
    const StopCondition* condition = nullptr;
    int slot = -1;
    // What the condition says when it has no tests of its own, for the
    // checks to decide without Evaluate.
    enum class Plain : std::uint8_t {
        No,
        Missing,    // the slot lacks its word
        Name,       // a word of the slot is a name of the map its name spaces lack
        Keyword,    // a word of the slot is none of its keywords
        AiBlock,    // the line stands in an AI's block
        PlayerBlock // the line stands in the player's block
    };
    Plain plain = Plain::No;
};

// The conditions each form of each action meets in each dialect, in the
// data's order; those that need data of the game or its state when the line
// runs are left out. Made once, on first use.
std::span<const FormCondition> ConditionsOf(const ActionForm& form, Dialect dialect) {
    // By form number, then dialect.
    using Table = std::vector<std::vector<FormCondition>>;
    static const Table table = [] {
        Table made(FormCount() * 2);
        for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level})
            for (const Dialect d : {Dialect::Original, Dialect::Extended})
                for (const ActionInfo* info : Actions(kind, d))
                    for (const ActionForm& f : info->forms) {
                        std::vector<FormCondition>& list =
                            made[FormIndex(f) * 2 + (d == Dialect::Original ? 0 : 1)];
                        if (!list.empty() || !f.In(d))
                            continue;
                        for (const StopCondition& c : info->conditions) {
                            if (!c.In(d) || c.needs == Needs::GameData || c.needs == Needs::Runtime)
                                continue;
                            FormCondition entry;
                            entry.condition = &c;
                            entry.slot = c.argument.empty() ? -1 : f.SlotIndex(c.argument);
                            if (!c.argument.empty() && entry.slot < 0)
                                continue;
                            const ArgSlot* slot =
                                entry.slot >= 0 ? &f.arguments[entry.slot] : nullptr;
                            using Plain = FormCondition::Plain;
                            if (!c.when.empty())
                                entry.plain = Plain::No;
                            else if (c.code == StopCode::MissingArgument && slot)
                                entry.plain = Plain::Missing;
                            else if (IsMapNameCode(c.code) && slot && slot->kind == ArgKind::Name)
                                entry.plain = Plain::Name;
                            else if (c.code == StopCode::Keyword && slot &&
                                     slot->kind == ArgKind::Keyword && slot->words)
                                entry.plain = Plain::Keyword;
                            else if (c.code == StopCode::PlayerBlockOnly)
                                entry.plain = Plain::AiBlock;
                            else if (c.code == StopCode::NotInPlayerBlock)
                                entry.plain = Plain::PlayerBlock;
                            list.push_back(entry);
                        }
                    }
        return made;
    }();
    return table[FormIndex(form) * 2 + (dialect == Dialect::Original ? 0 : 1)];
}

// The checks of one segment of one file of a pair.
class SegmentChecker {
public:
    SegmentChecker(const ScriptModel& ai, const ScriptModel& level, ScriptKind file,
                   const MapNames* map, Dialect dialect, const PairNames& names,
                   std::vector<ScriptProblem>& out, std::vector<std::uint64_t>* lookups)
        : ai_(ai), level_(level), model_(file == ScriptKind::Ai ? ai : level), map_(map),
          dialect_(dialect), limits_(LimitsOf(file, dialect)), names_(names), out_(out),
          lookups_(lookups), oracle_(*this) {}

    void Run(std::uint32_t segment, SegmentChecks which) {
        own_ = (int(which) & int(SegmentChecks::Own)) != 0;
        named_ = (int(which) & int(SegmentChecks::Names)) != 0;
        const ScriptSegment& start = model_.segments[segment];
        const bool last = segment + 1 == model_.segments.size();
        const std::uint32_t endBlock =
            last ? std::uint32_t(model_.blocks.size()) : model_.segments[segment + 1].firstBlock;
        // The game's data ends at a NUL byte: it reads no event or action
        // after it.
        dataEnd_ = kNoWord;
        if (start.state & ScriptSegment::kNulReported) {
            dataEnd_ = start.firstWord;
        } else {
            const std::uint32_t endWord =
                last ? std::uint32_t(model_.words.size()) : model_.segments[segment + 1].firstWord;
            for (std::uint32_t w = start.firstWord; w < endWord && dataEnd_ == kNoWord; ++w)
                if (model_.words[w].flags & ScriptWord::kAfterNul)
                    dataEnd_ = w;
        }
        for (std::uint32_t b = start.firstBlock; b < endBlock; ++b) {
            CheckBlock(b);
            const ScriptBlock& block = model_.blocks[b];
            block_ = b;
            read_ = BlockRead(block) && !IsDirectiveBlock(block);
            playerBlock_ =
                block.name != kNoWord && NamesEqual(model_.Text(block.name), kPlayerName);
            for (const ScriptEvent& event : model_.Events(block)) {
                if (event.attributes)
                    continue;
                if (!read_ || event.firstHeaderWord >= dataEnd_)
                    continue;
                if (!CheckEvent(event))
                    continue;
                for (const ScriptAction& action : model_.Actions(event))
                    if (action.firstWord < dataEnd_)
                        CheckAction(action);
            }
        }
    }

private:
    // What the checks know of names: the map's (MapNames), else the pair's
    // blocks stand for the entities; the blocks of the pair and their
    // `trigger` events. It notes whether it looked in the pair.
    class Oracle final : public NameOracle {
    public:
        explicit Oracle(SegmentChecker& checker) : checker_(checker) {}
        bool Knows(const ArgSlot& slot, std::string_view word,
                   std::string_view block) const override {
            return checker_.Knows(slot, word, block);
        }

    private:
        SegmentChecker& checker_;
    };

    bool Knows(const ArgSlot& slot, std::string_view word, std::string_view block) {
        switch (slot.kind) {
        case ArgKind::Name: {
            if (map_ != nullptr) {
                // Several conditions of a line ask about the same word.
                if (word.data() == memo_.word.data() && word.size() == memo_.word.size() &&
                    slot.names == memo_.names && slot.options == memo_.options)
                    return memo_.known;
                const bool prefix =
                    slot.Has(SlotOption::Star) && word.size() > 1 && word.back() == '*';
                memo_ = {word, slot.names, slot.options,
                         map_->Knows(dialect_, slot.names,
                                     prefix ? word.substr(0, word.size() - 1) : word, prefix)};
                return memo_.known;
            }
            consulted_ = true;
            LookUp(word);
            const bool ai = slot.names & (NameSpace::AiName | NameSpace::AiNameAnyCase);
            const bool scripted = slot.names & NameSpace::ScriptName;
            return (ai && names_.Find(ScriptKind::Ai, word) != nullptr) ||
                   (scripted && names_.Find(ScriptKind::Level, word) != nullptr);
        }
        case ArgKind::Block:
            consulted_ = true;
            LookUp(word);
            return names_.Find(model_.kind, word) != nullptr;
        case ArgKind::TriggerEvent: {
            consulted_ = true;
            // `self*` names the calling character.
            if (NamesEqual(block, "self*") && model_.blocks[block_].name != kNoWord)
                block = model_.Text(model_.blocks[block_].name);
            LookUp(block);
            for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
                const PairNames::Name* found = names_.Find(file, block);
                if (found != nullptr && PairNames::HasTrigger(*found, word))
                    return true;
            }
            return false;
        }
        default:
            return true;
        }
    }

    void LookUp(std::string_view name) {
        if (lookups_ != nullptr && named_)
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

    // Whether the game reads the block: with a map, only an entity whose name
    // it has reads it (the player's always); without one, every block may be
    // read.
    bool BlockRead(const ScriptBlock& block) const {
        if (map_ == nullptr)
            return true;
        if (block.name == kNoWord)
            return false;
        // A header of several names is the block of each in the extended
        // AI script; elsewhere the first name is the block's.
        const std::uint32_t names =
            dialect_ == Dialect::Extended && model_.kind == ScriptKind::Ai ? block.nameCount : 1;
        for (std::uint32_t n = 0; n < names; ++n)
            if (map_->ReadsBlock(dialect_, model_.kind, model_.Text(block.name + n)))
                return true;
        return false;
    }

    bool IsDirective(std::uint32_t word) const {
        return limits_.ifDirectives && IsDirectiveWord(model_.Text(word));
    }

    // Whether the game counts the event among its block's: `attributes` is
    // none, and neither is a directive the model reads as an event's header.
    bool Counts(const ScriptEvent& event) const {
        return !event.attributes &&
               !(event.headerWordCount > 0 && IsDirective(event.firstHeaderWord));
    }

    // Whether the block is one: a directive that stands where a block name
    // is read is read as a block's name by the model, which does not read
    // directives; the words it holds until its braces close are not checked
    // as events and actions.
    bool IsDirectiveBlock(const ScriptBlock& block) const {
        return block.name != kNoWord && IsDirective(block.name);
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
        // Repeated headers, by their hashes: a few events are compared
        // with each other, many through a table.
        constexpr std::uint32_t kFew = 32;
        const bool few = block.eventCount <= kFew;
        std::uint64_t hashes[kFew];
        headers_.clear();
        for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
            const ScriptEvent& event = model.events[e];
            const std::uint64_t hash = HeaderHash(model, event);
            std::uint32_t first = kNoWord;
            if (few) {
                for (std::uint32_t earlier = block.firstEvent; earlier < e && first == kNoWord;
                     ++earlier)
                    if (hashes[earlier - block.firstEvent] == hash &&
                        SameHeader(model, model.events[earlier], event) &&
                        model.Within(event.condition, model.events[earlier].condition))
                        first = earlier;
                hashes[e - block.firstEvent] = hash;
            } else {
                for (auto [at, end] = headers_.equal_range(hash); at != end; ++at)
                    if (SameHeader(model, model.events[at->second], event) &&
                        model.Within(event.condition, model.events[at->second].condition) &&
                        (first == kNoWord || at->second < first))
                        first = at->second;
            }
            if (first == kNoWord) {
                if (!few)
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

    // The dialect's action or event names nearest to `word`. A file being
    // typed holds the same unknown words check after check: each thread
    // keeps what it found for them.
    Suggestions NearestVocabulary(std::string_view word, bool action) const {
        thread_local std::unordered_map<std::string, Suggestions> found;
        std::string key(word);
        key += char('0' + (action ? 2 : 0) + (dialect_ == Dialect::Extended ? 1 : 0));
        key += model_.kind == ScriptKind::Ai ? 'a' : 'l';
        const auto at = found.find(key);
        if (at != found.end())
            return at->second;
        const Suggestions near = NearestNames(word, action ? ActionNames(model_.kind, dialect_)
                                                           : EventNames(model_.kind, dialect_));
        if (found.size() >= 4096)
            found.clear();
        found.emplace(std::move(key), near);
        return near;
    }

    // An unknown name where an action or event stands stops the level from
    // loading. Returns false where the game may read the word otherwise than
    // the model (VocabularyReads): then the game's reading tells where it
    // stops, and an event's actions are not checked either.
    bool UnknownWord(std::uint32_t word, bool action) {
        if (!VocabularyReads(model_, block_, word))
            return false;
        const std::string_view text = model_.Text(word);
        const ScriptWord& place = model_.words[word];
        const std::string_view what = action ? "action" : "event";
        const Dialect other = dialect_ == Dialect::Original ? Dialect::Extended : Dialect::Original;
        const bool otherHas = action ? FindAction(model_.kind, other, text) != nullptr
                                     : FindEvent(model_.kind, other, text) != nullptr;
        const std::string file = model_.kind == ScriptKind::Ai ? "AI script" : "level script";
        std::vector<std::string> names = NamesOf(model_, model_.blocks[block_]);
        if (otherHas) {
            Report(ProblemKind::OtherDialect, Severity::Error, place,
                   "Only the " + std::string(DialectName(other)) + " game has the " +
                       std::string(what) + " " + Quote(model_.Source(place)) + ": the " +
                       std::string(DialectName(dialect_)) + " game stops loading the level here",
                   {}, std::move(names));
            return true;
        }
        const Suggestions near = NearestVocabulary(text, action);
        Report(action ? ProblemKind::UnknownAction : ProblemKind::UnknownEvent, Severity::Error,
               place,
               "Unknown " + std::string(what) + " " + Quote(model_.Source(place)) + " in the " +
                   file + DidYouMean(near) + ": the game stops loading the level here",
               {}, std::move(names));
        return true;
    }

    // Returns false for an event the game may not read as one: its actions
    // are none either.
    bool CheckEvent(const ScriptEvent& event) {
        if (event.headerWordCount == 0 || IsDirective(event.firstHeaderWord))
            return true;
        const EventInfo* info =
            FindEvent(model_.kind, dialect_, model_.Text(event.firstHeaderWord));
        // (Whether the event's actions are checked does not depend on which
        // checks run, so that checking names again finds what a whole check
        // does.)
        if (info == nullptr)
            return VocabularyReads(model_, block_, event.firstHeaderWord) &&
                   (!own_ || UnknownWord(event.firstHeaderWord, false));
        if (!own_)
            return true;
        for (const StopCondition& condition : info->conditions) {
            if (!condition.In(dialect_) || condition.code != StopCode::UnknownState)
                continue;
            for (std::uint32_t w = event.firstHeaderWord + 1;
                 w < event.firstHeaderWord + event.headerWordCount; ++w) {
                const std::string_view word = model_.Text(w);
                if (StateChangeWordPasses(word))
                    continue;
                ScriptProblem& problem =
                    Report(ProblemKind::Condition, SeverityOf(condition), model_.words[w],
                           "Event " + Header(model_, event) + ": " +
                               Quote(model_.Source(model_.words[w])) +
                               " is no state (relaxed, query, alert or combat)" +
                               Consequence(condition) + Quoted(condition, word),
                           {}, NamesOf(model_, model_.blocks[block_]));
                problem.stop = condition.code;
                break;
            }
        }
        return true;
    }

    static std::string Quoted(const StopCondition& condition, std::string_view argument,
                              const ArgSlot* slot = nullptr) {
        if (condition.message.empty())
            return {};
        return " (\"" + GameMessage(condition.message, argument, slot) + "\")";
    }

    // Whether a "{" (or a quoted word that starts with one) follows `word` on
    // its line.
    bool OpenAfter(const ScriptWord& word) const {
        const std::string_view bytes = model_.bytes;
        std::size_t at = word.offset + word.length;
        while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r' &&
               (static_cast<unsigned char>(bytes[at]) <= 32 ||
                static_cast<unsigned char>(bytes[at]) >= 128))
            ++at;
        if (at < bytes.size() && bytes[at] == '"')
            ++at;
        return at < bytes.size() && bytes[at] == '{';
    }

    void CheckAction(const ScriptAction& action) {
        memo_ = {};
        const std::uint32_t verbWord = action.firstWord;
        if (IsDirective(verbWord))
            return;
        const std::string_view verb = model_.Text(verbWord);
        const ActionInfo* info = FindAction(model_.kind, dialect_, verb);
        if (info == nullptr) {
            if (own_)
                UnknownWord(verbWord, true);
            return;
        }
        // A "{" after the action's words, or an empty quoted word among them,
        // stops the game's reading there: the structure's problem says so.
        const std::uint32_t next = verbWord + action.wordCount;
        if (OpenAfter(model_.words[next - 1]))
            return;
        for (std::uint32_t w = verbWord + 1; w < next; ++w)
            if (model_.words[w].Quoted() && model_.Text(w).empty())
                return;
        ReadActionArguments(model_, action, dialect_, *info, read_action_);
        if (read_action_.cut && own_) {
            const std::string_view joined = read_action_.joined;
            const std::size_t limit = read_action_.limit;
            const std::string_view kept = joined.substr(0, limit);
            Report(ProblemKind::ArgumentsCut, Severity::Warning,
                   model_.words[read_action_.WordAtByte(limit)],
                   QuoteWords(model_, verbWord, action.wordCount) + ": the " +
                       std::string(DialectName(dialect_)) + " game keeps only the first " +
                       std::to_string(limit) +
                       " bytes of an action's arguments, so it reads them up to " +
                       Quote(kept.substr(kept.size() > 20 ? kept.size() - 20 : 0)) + " and drops " +
                       Quote(joined.substr(limit)),
                   {}, NamesOf(model_, model_.blocks[block_]));
        }
        const ActionForm* form = read_action_.form;
        if (form == nullptr)
            return;
        ConditionContext context;
        context.dialect = dialect_;
        context.playerBlock = playerBlock_;
        context.names = &oracle_;
        // One problem per argument slot and kind of check: the first
        // condition of the data that holds for it.
        std::uint32_t reported[2] = {0, 0};
        for (const FormCondition& entry : ConditionsOf(*form, dialect_)) {
            const StopCondition& condition = *entry.condition;
            if (map_ == nullptr && condition.needs == Needs::Map && IsMapNameCode(condition.code))
                continue;
            const int slot = entry.slot;
            consulted_ = false;
            bool holds = false;
            using Plain = FormCondition::Plain;
            switch (entry.plain) {
            case Plain::Missing: {
                const int after = form->arguments[slot].after;
                holds = !binding_.Has(slot) && (after < 0 || binding_.Has(after));
                break;
            }
            case Plain::Name:
                holds = NameUnknown(form->arguments[slot], slot);
                break;
            case Plain::Keyword:
                holds = KeywordUnknown(form->arguments[slot], slot);
                break;
            case Plain::AiBlock:
                holds = !playerBlock_;
                break;
            case Plain::PlayerBlock:
                holds = playerBlock_;
                break;
            case Plain::No:
                holds = Evaluate(condition, *form, binding_, args_, context) == Verdict::Holds;
                break;
            }
            const bool pair = consulted_;
            if (!holds || (pair ? !named_ : !own_))
                continue;
            // A line lacks one argument at a time: the first missing one.
            const std::uint32_t bit = condition.code == StopCode::MissingArgument ? 1u << 31
                                      : slot >= 0                                 ? 1u << slot
                                                                                  : 0;
            if (reported[pair] & bit)
                continue;
            reported[pair] |= bit;
            ReportCondition(action, *info, *form, condition, slot, pair);
        }
    }

    // Whether a word of the slot is a name of the map that its name spaces
    // lack, as Evaluate tells for a condition on a name without tests.
    bool NameUnknown(const ArgSlot& slot, int index) {
        if (!binding_.Has(index))
            return false;
        const Binding::Taken taken = binding_.taken[index];
        for (std::uint32_t a = taken.first; a < taken.first + taken.count; ++a) {
            const std::string_view word = args_[a];
            if (slot.Has(SlotOption::Player) && word == kPlayerName)
                continue;
            if (slot.Has(SlotOption::Self) && NamesEqual(word, "self*"))
                continue;
            if (!Knows(slot, word, {}))
                return true;
        }
        return false;
    }

    // Whether a word of the slot is none of its keywords.
    bool KeywordUnknown(const ArgSlot& slot, int index) const {
        if (!binding_.Has(index))
            return false;
        const Binding::Taken taken = binding_.taken[index];
        for (std::uint32_t a = taken.first; a < taken.first + taken.count; ++a)
            if (!slot.words->Contains(args_[a], dialect_))
                return true;
        return false;
    }

    void ReportCondition(const ScriptAction& action, const ActionInfo& info, const ActionForm& form,
                         const StopCondition& condition, int slot, bool pair) {
        const ArgSlot* s = slot >= 0 ? &form.arguments[slot] : nullptr;
        const bool has = s != nullptr && binding_.Has(slot);
        const std::string_view argument = has ? binding_.Word(args_, slot) : std::string_view();
        // The place: the argument's word, else the action's.
        std::uint32_t word = action.firstWord;
        if (has)
            word = read_action_.SlotWord(slot);
        const std::string quoted = Quote(argument);
        // A trailing `*` of the extended game makes the name a prefix.
        const bool prefix = s != nullptr && s->Has(SlotOption::Star) && argument.size() > 1 &&
                            argument.back() == '*';
        const std::string slotName = s != nullptr ? std::string(s->name) : std::string();
        std::vector<std::string> names = NamesOf(model_, model_.blocks[block_]);
        std::vector<RelatedPlace> related;
        std::string what;
        switch (condition.code) {
        case StopCode::MissingArgument:
            what =
                s != nullptr && s->after >= 0
                    ? "'" + std::string(form.arguments[s->after].name) + "' without its " + slotName
                    : "the " + slotName + " is missing";
            what += " (" + std::string(info.name) + " " + std::string(form.syntax) + ")";
            break;
        case StopCode::UnknownAiName:
        case StopCode::UnknownName: {
            what = "no entity of the map has " + quoted + " as its " + KindText(*s);
            if (condition.code == StopCode::UnknownAiName)
                what = "no AI character of the map has the ainame " + quoted;
            if (prefix)
                what = "no entity of the map has a " + KindText(*s) + " that starts with " +
                       Quote(argument.substr(0, argument.size() - 1));
            else if (Unquoted(argument) != argument && Knows(*s, Unquoted(argument), {}))
                what += " (the action reads the quotes as part of the name: write it without "
                        "them)";
            if (map_ != nullptr && (s->names & NameSpace::AiName)) {
                const std::string_view other = map_->AiNameInOtherCase(dialect_, argument);
                if (!other.empty())
                    what += " (the map has " + Quote(other) +
                            ", and an ainame must match in exact case)";
            }
            names.emplace_back(argument);
            break;
        }
        case StopCode::UnknownTargetName:
        case StopCode::UnknownMarker:
        case StopCode::UnknownSpline: {
            const std::string_view entity = condition.code == StopCode::UnknownMarker ? "ai_marker"
                                            : condition.code == StopCode::UnknownSpline
                                                ? "info_train_spline_main"
                                                : "entity";
            what = "no " + std::string(entity) + " of the map has " +
                   (prefix ? "a targetname that starts with " +
                                 Quote(argument.substr(0, argument.size() - 1))
                           : "the targetname " + quoted);
            if (!prefix && Unquoted(argument) != argument && Knows(*s, Unquoted(argument), {}))
                what += " (the action reads the quotes as part of the name: write it without "
                        "them)";
            names.emplace_back(argument);
            break;
        }
        case StopCode::UnknownTriggerEvent: {
            const int nameSlot = form.SlotIndex("name");
            const std::string_view block = binding_.Word(args_, nameSlot);
            names.emplace_back(block);
            names.emplace_back(argument);
            for (const ScriptModel* file : {&ai_, &level_}) {
                const std::uint32_t first = names_.FirstBlock(file->kind, block);
                if (first == kNoWord)
                    continue;
                const ScriptWord& blockName = file->words[file->blocks[first].name];
                related.push_back(
                    RelatedAt(file->kind, blockName, "block " + Quote(file->Source(blockName))));
            }
            what = related.empty()
                       ? "no block " + Quote(block) + " in the pair"
                       : "block " + Quote(block) + " has no event " +
                             Quote(std::string(kTriggerEvent) + " " + std::string(argument));
            break;
        }
        case StopCode::UnknownBlock:
            what = "no block " + quoted + " in this file";
            names.emplace_back(argument);
            break;
        case StopCode::UnknownItemAtLoad: {
            std::vector<std::string_view> first;
            SplitArguments(argument, Reading::Words, first);
            const std::string_view item = first.empty() ? argument : first.front();
            what = "no item has the pickup name or classname " + Quote(item) +
                   DidYouMean(NearestNames(item, ItemNames(dialect_)));
            break;
        }
        case StopCode::UnknownItem:
            what = "no item has the pickup name or classname " + quoted;
            if (Unquoted(argument) != argument &&
                FindItem(dialect_, Unquoted(argument), s->itemRule) != nullptr)
                what += " (the action reads the quotes as part of the name: write it without "
                        "them" +
                        std::string(s->kind == ArgKind::Weapon &&
                                            info.ReadingIn(dialect_) == Reading::Whole
                                        ? ", or better the item's classname"
                                        : "") +
                        ")";
            else
                what += DidYouMean(NearestNames(argument, ItemNames(dialect_)));
            break;
        case StopCode::NotAWeapon:
            what = "the item " + quoted + " has no weapon number";
            break;
        case StopCode::NonWeaponTag:
        case StopCode::WrongItemType: {
            const Item* item = FindItem(dialect_, argument, s->itemRule);
            what = "the item " + quoted + " is " +
                   (item != nullptr ? "of type " + std::string(item->typeName) : "no weapon");
            what += condition.code == StopCode::NonWeaponTag ? ", not a weapon"
                                                             : ", which this action does not take";
            break;
        }
        case StopCode::Keyword:
            what = quoted + " is not one of " + KeywordsOf(*s, dialect_);
            if (s->kind == ArgKind::ConditionValue)
                what = quoted + " is not a value of its condition";
            break;
        case StopCode::NotANumber:
            what = quoted + " is no number (the game reads it as 0)";
            break;
        case StopCode::IndexRange:
            what = "the index " + quoted + " is outside 0-7";
            break;
        case StopCode::NumberRange:
            what = quoted + " is outside " +
                   (s->hasRange ? std::to_string(s->min) + "-" + std::to_string(s->max)
                                : std::string("what the game takes"));
            break;
        case StopCode::DivisionByZero:
            what = "this divides by zero";
            break;
        case StopCode::NoValueList:
            what = quoted + " is a condition without values";
            break;
        case StopCode::PlayerBlockOnly:
            what = "only the player's block may do this";
            break;
        case StopCode::NotInPlayerBlock:
            what = "the player's block cannot do this (only an AI character can)";
            break;
        case StopCode::AlwaysFatal:
            what = "this action no longer works";
            break;
        case StopCode::BadCharacters:
            what = quoted + " holds other bytes than letters, digits, '_', '-' and '/'";
            break;
        case StopCode::ReservedName:
            what = quoted + " is a name the game keeps for itself";
            break;
        default:
            what = "the " + std::string(StopCodeName(condition.code));
            break;
        }
        const ScriptWord& place = model_.words[word];
        ScriptProblem& problem =
            Report(ProblemKind::Condition, SeverityOf(condition), place,
                   QuoteWords(model_, action.firstWord, action.wordCount) + ": " + what +
                       Consequence(condition) + Quoted(condition, argument, s),
                   std::move(related), std::move(names));
        problem.stop = condition.code;
        problem.pairNames = pair;
    }

    const ScriptModel& ai_;
    const ScriptModel& level_;
    const ScriptModel& model_;
    const MapNames* map_;
    Dialect dialect_;
    Limits limits_;
    const PairNames& names_;
    std::vector<ScriptProblem>& out_;
    std::vector<std::uint64_t>* lookups_;
    Oracle oracle_;
    bool own_ = true;
    bool named_ = true;
    bool consulted_ = false;
    // The last name looked up in the map, by its place in the text.
    struct Memo {
        std::string_view word;
        std::uint8_t names = 0;
        std::uint8_t options = 0;
        bool known = false;
    } memo_;
    // The block being checked.
    std::uint32_t block_ = 0;
    bool read_ = true;
    std::uint32_t dataEnd_ = kNoWord; // the first word after a NUL byte
    bool playerBlock_ = false;
    // Room the checks use again from segment to segment, one per thread.
    struct Scratch {
        ActionArguments action;
        std::unordered_multimap<std::uint64_t, std::uint32_t> headers;
    };
    static Scratch& ScratchOfThread() {
        thread_local Scratch scratch;
        return scratch;
    }
    Scratch& scratch_ = ScratchOfThread();
    // The action being checked: its arguments as the game reads them.
    ActionArguments& read_action_ = scratch_.action;
    std::vector<std::string_view>& args_ = read_action_.args;
    Binding& binding_ = read_action_.binding;
    std::unordered_multimap<std::uint64_t, std::uint32_t>& headers_ = scratch_.headers;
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

bool LooksUpPairNames(const ScriptProblem& problem) {
    return problem.kind == ProblemKind::RepeatedBlock || problem.pairNames;
}

void CheckSegment(const ScriptModel& ai, const ScriptModel& level, ScriptKind file,
                  std::uint32_t segment, const MapNames* map, Dialect dialect,
                  const PairNames& names, SegmentChecks which, std::vector<ScriptProblem>& out,
                  std::vector<std::uint64_t>* lookups) {
    SegmentChecker(ai, level, file, map, dialect, names, out, lookups).Run(segment, which);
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

namespace {

// A pair with fewer actions is checked on the calling thread alone.
constexpr std::size_t kActionsForThreads = 4000;

// Segments [first, end) of one file, checked as one task.
struct Stretch {
    const ScriptModel* model = nullptr;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// The pair's segments in stretches of about `actions` actions each.
std::vector<Stretch> Stretches(const ScriptModel& ai, const ScriptModel& level,
                               std::size_t actions) {
    std::vector<Stretch> stretches;
    for (const ScriptModel* model : {&ai, &level}) {
        const std::uint32_t count = std::uint32_t(model->segments.size());
        std::uint32_t first = 0;
        while (first < count) {
            std::uint32_t end = first + 1;
            const std::size_t from = model->segments[first].firstAction;
            while (end < count && model->segments[end].firstAction - from < actions)
                ++end;
            stretches.push_back({model, first, end});
            first = end;
        }
    }
    return stretches;
}

} // namespace

std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const MapNames* map, Dialect dialect) {
    PairNames names;
    const bool large = ai.actions.size() + level.actions.size() >= kActionsForThreads;
    RunTasks(2, large ? 2 : 1, [&](std::size_t f) { names.Read(f == 0 ? ai : level); });
    // Segments are checked apart from each other: a large pair's stretches
    // of segments on several threads, their problems put together in order.
    const std::size_t actions = ai.actions.size() + level.actions.size();
    const int threads = actions < kActionsForThreads ? 1 : DefaultThreads();
    const std::vector<Stretch> stretches =
        Stretches(ai, level, threads == 1 ? actions + 1 : actions / (std::size_t(threads) * 4) + 1);
    std::vector<std::vector<ScriptProblem>> found(stretches.size());
    RunTasks(stretches.size(), threads, [&](std::size_t t) {
        const Stretch& stretch = stretches[t];
        std::vector<ScriptProblem> checks;
        for (std::uint32_t s = stretch.first; s < stretch.end; ++s) {
            checks.clear();
            CheckSegment(ai, level, stretch.model->kind, s, map, dialect, names, SegmentChecks::All,
                         checks);
            std::vector<ScriptProblem> segment =
                SegmentProblems(*stretch.model, s, std::move(checks));
            checks = {};
            found[t].insert(found[t].end(), std::make_move_iterator(segment.begin()),
                            std::make_move_iterator(segment.end()));
        }
    });
    std::size_t total = 0;
    for (const std::vector<ScriptProblem>& part : found)
        total += part.size();
    std::vector<ScriptProblem> problems;
    problems.reserve(total);
    for (std::vector<ScriptProblem>& part : found)
        problems.insert(problems.end(), std::make_move_iterator(part.begin()),
                        std::make_move_iterator(part.end()));
    return problems;
}

std::vector<ScriptProblem> CheckPair(const ScriptModel& ai, const ScriptModel& level,
                                     const EntityIndex* map) {
    const Dialect dialect = ai.dialect;
    if (map == nullptr)
        return CheckPair(ai, level, static_cast<const MapNames*>(nullptr), dialect);
    const MapNames names(*map);
    return CheckPair(ai, level, &names, dialect);
}

std::vector<ScriptProblem> CheckPair(std::string_view aiBytes, std::string_view levelBytes,
                                     const EntityIndex* map, DialectChoice choice) {
    // Each thread keeps its two models between checks, so that checking
    // again after an edit reuses their room. A large pair's two files are
    // read on two threads, each counting what only the extended game reads.
    thread_local ScriptModel ai;
    thread_local ScriptModel level;
    const bool large = aiBytes.size() + levelBytes.size() > 64 * 1024;
    const auto read = [&](Dialect dialect) {
        ScriptModel* const models[2] = {&ai, &level};
        RunTasks(2, large ? 2 : 1, [&](std::size_t f) {
            ReadScript(f == 0 ? aiBytes : levelBytes, f == 0 ? ScriptKind::Ai : ScriptKind::Level,
                       dialect, *models[f]);
        });
    };
    // The automatic choice reads the pair as the original game does, then
    // again as the extended game if anything in it is only the extended
    // game's: both readings note the same things.
    Dialect dialect = choice == DialectChoice::Extended ? Dialect::Extended : Dialect::Original;
    read(dialect);
    if (choice == DialectChoice::Auto && DialectOf(ai, level, choice).dialect == Dialect::Extended)
        read(dialect = Dialect::Extended);
    std::vector<ScriptProblem> problems;
    if (map == nullptr) {
        problems = CheckPair(ai, level, static_cast<const MapNames*>(nullptr), dialect);
    } else {
        const MapNames names(*map);
        problems = CheckPair(ai, level, &names, dialect);
    }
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
