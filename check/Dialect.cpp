#include "check/Dialect.h"

#include "check/Words.h"
#include "language/Limits.h"

namespace velmo {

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

std::uint32_t ExtendedFeatures(const ScriptModel& model, std::uint32_t segment,
                               ExtendedFeature* first) {
    // The words are the same in either dialect's reading, and each thing is
    // told by the words of its line (and the brace after a header), so the
    // count and the first are the same whichever dialect read the model and
    // however its segments fall.
    const bool last = segment + 1 == model.segments.size();
    const std::uint32_t endWord =
        last ? std::uint32_t(model.words.size()) : model.segments[segment + 1].firstWord;
    std::uint32_t count = 0;
    const auto note = [&](std::uint32_t word, std::string what) {
        if (count++ == 0 && first != nullptr) {
            first->file = model.kind;
            first->line = model.words[word].line;
            first->what = std::move(what);
        }
    };
    const auto plain = [&](std::uint32_t w) {
        const ScriptWord& word = model.words[w];
        return !word.Quoted() && !word.IsOpen() && !word.IsClose();
    };
    for (std::uint32_t w = model.segments[segment].firstWord; w < endWord; ++w) {
        const ScriptWord& word = model.words[w];
        if ((w > 0 && !word.StartsLine()) || !plain(w))
            continue;
        const std::string_view text = model.Text(w);
        // A directive line.
        if ((word.flags & ScriptWord::kHash) && IsDirectiveWord(text)) {
            note(w, "the directive " + Quote(model.Source(word)));
            continue;
        }
        // An action or an event only the extended game has, first on its line.
        if (const ActionInfo* action = FindActionInAnyDialect(model.kind, text)) {
            if (!action->In(Dialect::Original))
                note(w, "the extended game's action " + Quote(model.Source(word)));
            continue;
        }
        if (const EventInfo* event = FindEventInAnyDialect(model.kind, text)) {
            if (!event->In(Dialect::Original))
                note(w, "the extended game's event " + Quote(model.Source(word)));
            continue;
        }
        // An AI block's header of several names on its line, before its
        // '{', unless the second is an event's name: then the block's '{' is
        // more likely missing.
        if (model.kind != ScriptKind::Ai || (word.flags & ScriptWord::kHash))
            continue;
        std::uint32_t names = 1;
        while (w + names < model.words.size() && plain(w + names) &&
               !model.words[w + names].StartsLine() &&
               !(model.words[w + names].flags & ScriptWord::kHash))
            ++names;
        if (names > 1 && w + names < model.words.size() && model.words[w + names].IsOpen() &&
            FindEventInAnyDialect(model.kind, model.Text(w + 1)) == nullptr)
            note(w, "the block header of several names " + QuoteWords(model, w, names));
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
