#include "check/Dialect.h"

#include "check/Words.h"
#include "language/Limits.h"

namespace velmo {

namespace {

// What `word` is when only the extended game reads it where `role` is
// read, or empty.
std::string OnlyExtended(const ScriptModel& model, std::uint32_t word, std::string_view role) {
    const std::string_view text = model.Text(word);
    if (!text.empty() && text.front() == '#' && IsDirectiveWord(text))
        return "the directive " + Quote(model.Source(model.words[word]));
    if (role == "action") {
        const ActionInfo* action = FindActionInAnyDialect(model.kind, text);
        if (action != nullptr && !action->In(Dialect::Original))
            return "the extended game's action " + Quote(model.Source(model.words[word]));
    } else if (role == "event") {
        const EventInfo* event = FindEventInAnyDialect(model.kind, text);
        if (event != nullptr && !event->In(Dialect::Original))
            return "the extended game's event " + Quote(model.Source(model.words[word]));
    }
    return {};
}

} // namespace

std::string_view DialectName(Dialect dialect) {
    return dialect == Dialect::Original ? "original" : "extended";
}

std::string_view DialectChoiceName(DialectChoice choice) {
    switch (choice) {
    case DialectChoice::Auto:
        return "auto";
    case DialectChoice::Original:
        return "original";
    case DialectChoice::Extended:
        return "extended";
    }
    return "auto";
}

bool DialectChoiceFromName(std::string_view name, DialectChoice& choice) {
    for (const DialectChoice c :
         {DialectChoice::Auto, DialectChoice::Original, DialectChoice::Extended})
        if (name == DialectChoiceName(c)) {
            choice = c;
            return true;
        }
    return false;
}

std::uint32_t HeaderNames(const ScriptModel& model, const ScriptBlock& block) {
    if (model.kind != ScriptKind::Ai || block.name == kNoWord || block.open != kNoWord ||
        block.eventCount == 0)
        return 1;
    const ScriptEvent& first = model.events[block.firstEvent];
    if (first.headerWordCount == 0 || first.attributes ||
        model.words[first.firstHeaderWord].line != model.words[block.name].line)
        return 1;
    const std::string_view word = model.Text(first.firstHeaderWord);
    if (IsDirectiveWord(word) || FindEventInAnyDialect(model.kind, word) != nullptr)
        return 1;
    return 1 + first.headerWordCount;
}

std::uint32_t ExtendedFeatures(const ScriptModel& model, std::uint32_t segment,
                               ExtendedFeature* first) {
    const ScriptSegment& start = model.segments[segment];
    const bool last = segment + 1 == model.segments.size();
    const std::uint32_t endBlock =
        last ? std::uint32_t(model.blocks.size()) : model.segments[segment + 1].firstBlock;
    std::uint32_t count = 0;
    const auto note = [&](std::uint32_t word, std::string what) {
        if (what.empty())
            return;
        if (count++ == 0 && first != nullptr) {
            first->file = model.kind;
            first->line = model.words[word].line;
            first->what = std::move(what);
        }
    };
    for (std::uint32_t b = start.firstBlock; b < endBlock; ++b) {
        const ScriptBlock& block = model.blocks[b];
        if (block.name != kNoWord)
            note(block.name, OnlyExtended(model, block.name, "block"));
        if (HeaderNames(model, block) > 1)
            note(block.name, "the block header of several names " +
                                 QuoteWords(model, block.name,
                                            1 + model.events[block.firstEvent].headerWordCount));
        for (const ScriptEvent& event : model.Events(block)) {
            if (event.headerWordCount > 0)
                note(event.firstHeaderWord, OnlyExtended(model, event.firstHeaderWord, "event"));
            if (event.attributes)
                continue;
            for (const ScriptAction& action : model.Actions(event))
                note(action.firstWord, OnlyExtended(model, action.firstWord, "action"));
        }
    }
    return count;
}

std::string DialectReason(DialectChoice choice, const ExtendedFeature* first) {
    if (choice != DialectChoice::Auto)
        return "chosen for this pair";
    if (first == nullptr)
        return "nothing in the pair needs the extended game";
    return first->what + " (line " + std::to_string(first->line) + " of the " +
           (first->file == ScriptKind::Ai ? "AI script" : "level script") + ")";
}

PairDialect DialectOf(const ScriptModel& ai, const ScriptModel& level, DialectChoice choice) {
    PairDialect result;
    if (choice != DialectChoice::Auto) {
        result.dialect = choice == DialectChoice::Original ? Dialect::Original : Dialect::Extended;
        result.reason = DialectReason(choice, nullptr);
        return result;
    }
    for (const ScriptModel* model : {&ai, &level})
        for (std::uint32_t s = 0; s < model->segments.size(); ++s) {
            ExtendedFeature first;
            if (ExtendedFeatures(*model, s, &first) > 0) {
                result.dialect = Dialect::Extended;
                result.reason = DialectReason(choice, &first);
                return result;
            }
        }
    result.reason = DialectReason(choice, nullptr);
    return result;
}

} // namespace velmo
