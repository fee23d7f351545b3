/*
 * Takes the words that follow an action from raw text to a judgement on each of its stop
 * conditions. Joining and splitting give a list of views into one text. Picking a form and binding
 * then record, for each slot, which positions of that list it took. Evaluate reads the words back
 * through those positions, so the text and the list must stay unchanged while a binding is in use.
 * Conditions are judged in three values, and Undecided passes up through the helpers rather than
 * turning into a yes or a no.
 */
#include "language/Arguments.h"

#include "language/Items.h"
#include "language/Names.h"
#include "language/Store.h"

#include <limits>

namespace velmo {

namespace {

// The cast gives bytes from 128 up the same answer whether plain char is signed or not. Byte 127
// is not blank.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 32 || byte >= 128;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first word of a text as the game's parser reads it.
std::string_view FirstWord(std::string_view text) {
    // The scratch list keeps its capacity between calls on a thread. The view returned points into
    // `text`, not into the list, so a later call does not spoil it.
    thread_local std::vector<std::string_view> words;
    SplitArguments(text, Reading::Words, words);
    return words.empty() ? std::string_view() : words.front();
}

// The arguments a slot took.
std::span<const std::string_view> WordsOf(const Binding& binding, int slot,
                                          std::span<const std::string_view> args) {
    if (!binding.Has(slot))
        return {};
    return args.subspan(binding.taken[slot].first, binding.taken[slot].count);
}

// The two special words are settled before the oracle is needed, so they hold even when the
// context has no names. `player` is compared byte for byte, `self*` through NamesEqual.
Verdict KnownName(const ArgSlot& slot, std::string_view word, std::string_view block,
                  const ConditionContext& context) {
    if (slot.Has(SlotOption::Player) && word == "player")
        return Verdict::Holds;
    if (slot.Has(SlotOption::Self) && NamesEqual(word, "self*"))
        return Verdict::Holds;
    if (!context.names)
        return Verdict::Undecided;
    return context.names->Knows(slot, word, block) ? Verdict::Holds : Verdict::DoesNotHold;
}

bool IsNameKind(ArgKind kind) {
    return kind == ArgKind::Name || kind == ArgKind::TriggerEvent || kind == ArgKind::Block;
}

// For a TriggerEvent slot: the block its `name` slot names.
std::string_view BlockOf(const ActionForm& form, const Binding& binding,
                         std::span<const std::string_view> args) {
    // A form without a `name` slot gives an empty block name, because Word answers a negative slot
    // with an empty view.
    return binding.Word(args, form.SlotIndex("name"));
}

// Looks at the slot's first word only. A keyword is checked against the slot's list and a name
// through KnownName; for other kinds it is enough that the slot is filled.
Verdict Known(const ActionForm& form, int slot, const Binding& binding,
              std::span<const std::string_view> args, const ConditionContext& context) {
    if (!binding.Has(slot))
        return Verdict::DoesNotHold;
    const ArgSlot& s = form.arguments[slot];
    const std::string_view word = binding.Word(args, slot);
    if (s.kind == ArgKind::Keyword)
        return s.words->Contains(word, context.dialect) ? Verdict::Holds : Verdict::DoesNotHold;
    if (IsNameKind(s.kind))
        return KnownName(s, word, BlockOf(form, binding, args), context);
    return Verdict::Holds;
}

Verdict Test(const Predicate& p, const ActionForm& form, const Binding& binding,
             std::span<const std::string_view> args, const ConditionContext& context) {
    using Op = Predicate::Op;
    const auto verdict = [](bool holds) { return holds ? Verdict::Holds : Verdict::DoesNotHold; };
    // This predicate is about the block, not about a slot, so it must be answered before the slot
    // lookup, where an unfilled slot would make it fail.
    if (p.op == Op::AiBlock)
        return verdict(!context.playerBlock);
    const int slot = form.SlotIndex(p.slot);
    // An unfilled slot fails the remaining predicates, WordIsNot included: a word that is absent
    // does not count as a different word.
    if (!binding.Has(slot))
        return Verdict::DoesNotHold;
    const std::string_view word = binding.Word(args, slot);
    switch (p.op) {
    case Op::Present:
        return Verdict::Holds;
    case Op::WordIs:
        return verdict(NamesEqual(word, p.word));
    case Op::WordIsNot:
        return verdict(!NamesEqual(word, p.word));
    case Op::WordIsExact:
        return verdict(word == p.word);
    case Op::NumberIs:
        // GameInteger gives 0 for a word without leading digits, so `abc` satisfies a comparison
        // with 0 just as `0` does.
        return verdict(GameInteger(word) == p.number);
    case Op::Less:
        return verdict(GameInteger(word) < p.number);
    case Op::LessEqual:
        return verdict(GameInteger(word) <= p.number);
    case Op::Greater:
        return verdict(GameInteger(word) > p.number);
    case Op::GreaterEqual:
        return verdict(GameInteger(word) >= p.number);
    case Op::SameNumber: {
        const int other = form.SlotIndex(p.other);
        return verdict(binding.Has(other) &&
                       GameInteger(binding.Word(args, other)) == GameInteger(word));
    }
    case Op::Known:
        return Known(form, slot, binding, args, context);
    case Op::AiBlock:
        break;
    }
    return Verdict::DoesNotHold;
}

// A dot, a space or a backslash is enough to make a word fail.
bool GoodFolderByte(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
}

// Whether the code's own test holds for the slot's words.
Verdict CodeHolds(const StopCondition& condition, const ActionForm& form, int slot,
                  const Binding& binding, std::span<const std::string_view> args,
                  const ConditionContext& context) {
    const Dialect dialect = context.dialect;
    // Judges each word of a repeating slot: one Holds settles it, otherwise one Undecided
    // outweighs any number of DoesNotHold. An unfilled slot has no words and gives DoesNotHold.
    const auto any = [&](auto test) {
        Verdict result = Verdict::DoesNotHold;
        for (const std::string_view word : WordsOf(binding, slot, args)) {
            const Verdict v = test(word);
            if (v == Verdict::Holds)
                return Verdict::Holds;
            if (v == Verdict::Undecided)
                result = Verdict::Undecided;
        }
        return result;
    };
    const auto verdict = [](bool holds) { return holds ? Verdict::Holds : Verdict::DoesNotHold; };
    // Null when the condition names no argument. The tests given to `any` may still use `s`
    // freely, since WordsOf gives no words for slot -1 and they are then not called.
    const ArgSlot* s = slot >= 0 ? &form.arguments[slot] : nullptr;
    const auto takesWord = [&](std::string_view word) {
        return s->words && s->words->Contains(word, dialect);
    };
    switch (condition.code) {
    case StopCode::MissingArgument:
        if (!s)
            return Verdict::DoesNotHold;
        // A slot that follows a flag can only be missing when that flag was given.
        if (s->after >= 0 && !binding.Has(s->after))
            return Verdict::DoesNotHold;
        return verdict(!binding.Has(slot));
    case StopCode::UnknownAiName:
    case StopCode::UnknownTargetName:
    case StopCode::UnknownMarker:
    case StopCode::UnknownSpline:
    case StopCode::UnknownName:
    case StopCode::UnknownTriggerEvent:
    case StopCode::UnknownBlock: {
        if (!s)
            return Verdict::DoesNotHold;
        const std::string_view block = BlockOf(form, binding, args);
        return any([&](std::string_view word) {
            const Verdict known = KnownName(*s, word, block, context);
            // Turns known into unknown and back, but must leave Undecided as it is; without an
            // oracle each name would otherwise be reported or cleared by chance of the flip.
            return known == Verdict::Undecided ? known : verdict(known == Verdict::DoesNotHold);
        });
    }
    case StopCode::UnknownItemAtLoad:
        if (!binding.Has(slot))
            return Verdict::DoesNotHold;
        // Reads only the first word inside the argument, so a quoted `a b` is looked up as `a`.
        // The rule is FirstMatch whatever the slot's own rule is, and the slot's word list is not
        // consulted.
        return verdict(
            !FindItem(dialect, FirstWord(binding.Word(args, slot)), ItemRule::FirstMatch));
    case StopCode::UnknownItem:
    case StopCode::NotAWeapon:
    case StopCode::NonWeaponTag:
    case StopCode::WrongItemType:
        if (!s)
            return Verdict::DoesNotHold;
        // A word from the slot's own list raises none of these four codes. For other words the
        // first three exclude each other: no item at all, an item without a tag, an item whose tag
        // is not a weapon's (`PW_QUAD`). The item type is tested apart from them, and only when
        // the slot names types.
        return any([&](std::string_view word) {
            if (takesWord(word))
                return Verdict::DoesNotHold;
            const Item* item = FindItem(dialect, word, s->itemRule);
            switch (condition.code) {
            case StopCode::UnknownItem:
                return verdict(!item);
            case StopCode::NotAWeapon:
                return verdict(item && !item->HasTag());
            case StopCode::NonWeaponTag:
                return verdict(item && item->HasTag() && !item->HasWeaponTag());
            default:
                return verdict(item && s->itemTypes && !(item->type & s->itemTypes));
            }
        });
    case StopCode::Keyword:
        if (!s)
            return Verdict::DoesNotHold;
        // Which values are good depends on the word in the slot just before this one. A slot 0 has
        // none before it, and -1 then yields an empty word.
        if (s->kind == ArgKind::ConditionValue) {
            const AnimConditionValues values =
                AnimConditionValuesOf(binding.Word(args, slot > 0 ? slot - 1 : -1));
            using Status = AnimConditionValues::Status;
            // The value list exists but is not at hand, so a filled slot can be neither accepted
            // nor refused.
            if (values.status == Status::NotCopied)
                return binding.Has(slot) ? Verdict::Undecided : Verdict::DoesNotHold;
            if (values.status != Status::Listed && values.status != Status::Unterminated)
                return Verdict::DoesNotHold;
            return any([&](std::string_view word) {
                return verdict(!values.values->Contains(word, dialect));
            });
        }
        return any([&](std::string_view word) { return verdict(s->words && !takesWord(word)); });
    case StopCode::NotANumber:
        // Only the first byte counts: `abc` is reported, while `12abc` and `-x` are not.
        return any([&](std::string_view word) {
            return verdict(!takesWord(word) && !word.empty() && IsLetter(word.front()));
        });
    case StopCode::IndexRange:
    case StopCode::NumberRange:
        return any([&](std::string_view word) {
            if (!s->hasRange)
                return Verdict::Holds; // the tests say it all
            // Both bounds are inside the range. With 0 to 100, `100` passes and `101` is reported,
            // while `abc` reads as 0 and passes.
            const std::int32_t value = GameInteger(word);
            return verdict(value < s->min || value > s->max);
        });
    case StopCode::DivisionByZero:
    case StopCode::ReservedName:
        return Verdict::Holds; // the tests say it all
    case StopCode::NoValueList:
        return any([&](std::string_view word) {
            return verdict(AnimConditionValuesOf(word).status ==
                           AnimConditionValues::Status::NoValues);
        });
    case StopCode::PlayerBlockOnly:
        return verdict(!context.playerBlock);
    case StopCode::NotInPlayerBlock:
        return verdict(context.playerBlock);
    case StopCode::AlwaysFatal:
        return Verdict::Holds;
    case StopCode::BadCharacters:
        return any([&](std::string_view word) {
            for (const char c : word)
                if (!GoodFolderByte(c))
                    return Verdict::Holds;
            return Verdict::DoesNotHold;
        });
    case StopCode::SoundTableFull:
    case StopCode::UnknownData:
    case StopCode::NoUseFunction:
        // These need data the context does not carry. The one case that can be settled is a
        // condition about a slot that took no word.
        return s && !binding.Has(slot) ? Verdict::DoesNotHold : Verdict::Undecided;
    case StopCode::RuntimeState:
        return Verdict::Undecided;
    case StopCode::UnknownState:
        return Verdict::DoesNotHold;
    }
    return Verdict::DoesNotHold;
}

} // namespace

// The cut may fall inside a quoted word and drop its closing quote. Words `give` and `a b` with
// limit 7 become `give "a`, which SplitArguments still reads as `give` and `a`, since an open
// quote runs to the end.
void JoinArguments(std::span<const std::string_view> words, std::size_t limit, std::string& out) {
    out.clear();
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::string_view word = words[w];
        if (w > 0)
            out += ' ';
        // Only a space calls for quotes. An empty word adds nothing but its separator, so it
        // vanishes when the text is split at blanks.
        if (word.find(' ') != std::string_view::npos) {
            out += '"';
            out += word;
            out += '"';
        } else {
            out += word;
        }
        // Words beyond this point would be cut off anyway.
        if (out.size() >= limit)
            break;
    }
    if (out.size() > limit)
        out.resize(limit);
}

void SplitArguments(std::string_view text, Reading reading, std::vector<std::string_view>& out) {
    out.clear();
    switch (reading) {
    case Reading::None:
        return;
    case Reading::Whole:
        if (!text.empty())
            out.push_back(text);
        return;
    case Reading::Spaces:
        // Runs of spaces give no empty words. Quotes mean nothing here: `"a b"` becomes `"a` and
        // `b"`. After the last word `from` is one past the size, which ends the loop.
        for (std::size_t from = 0; from <= text.size();) {
            std::size_t at = text.find(' ', from);
            if (at == std::string_view::npos)
                at = text.size();
            if (at > from)
                out.push_back(text.substr(from, at - from));
            from = at + 1;
        }
        return;
    case Reading::Words:
    case Reading::Custom:
        break;
    }
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        // Comments are recognised only where a word would start. In `a//b` the word loop below
        // runs on to the next blank, so the slashes stay part of the word.
        if (text[at] == '/' && at + 1 < size && text[at + 1] == '/')
            return;
        if (text[at] == '/' && at + 1 < size && text[at + 1] == '*') {
            const std::size_t close = text.find("*/", at + 2);
            if (close == std::string_view::npos)
                return;
            at = close + 2;
            continue;
        }
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            const std::size_t end = close == std::string_view::npos ? size : close;
            // Also true for a lone quote as the last byte, where `end` is the size. From `a "" b`
            // only `a` is read.
            if (end == at + 1)
                return; // an empty quoted word ends the reading
            out.push_back(text.substr(at + 1, end - at - 1));
            // The closing quote ends the word even with no blank after it: `"a"b` gives `a` and
            // `b`.
            at = end == size ? size : end + 1;
            continue;
        }
        const std::size_t start = at;
        while (at < size && !IsBlank(text[at]))
            ++at;
        out.push_back(text.substr(start, at - start));
    }
}

// The sign must touch the digits: ` -12x` gives -12, but `- 5` gives 0.
std::int32_t GameInteger(std::string_view word) {
    std::size_t at = 0;
    while (at < word.size() && (word[at] == ' ' || (word[at] >= '\t' && word[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < word.size() && (word[at] == '-' || word[at] == '+'))
        negative = word[at++] == '-';
    std::int64_t value = 0;
    for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
        value = value * 10 + (word[at] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the word is.
        // `-2147483648` also leaves here, because its digits exceed the largest positive value,
        // and the minimum returned is exactly its value.
        if (value > std::numeric_limits<std::int32_t>::max())
            return negative ? std::numeric_limits<std::int32_t>::min()
                            : std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

bool SlotTakes(const ArgSlot& slot, std::string_view word, Dialect dialect) {
    // Comes before the kind is looked at, so a number slot can take a listed word although it
    // starts with a letter.
    if (slot.words && slot.words->Contains(word, dialect))
        return true;
    switch (slot.kind) {
    case ArgKind::Keyword:
        return false;
    case ArgKind::Number:
    case ArgKind::Index:
    case ArgKind::Duration:
        return !word.empty() && !IsLetter(word.front());
    default:
        return true;
    }
}

const ActionForm* PickForm(const ActionInfo& action, Dialect dialect,
                           std::span<const std::string_view> args) {
    // An optional keyword in front does not count, since the form can then be followed without it;
    // such a form is left to the second pass.
    const auto leadsWithKeyword = [](const ActionForm& form) {
        return !form.arguments.empty() && form.arguments.front().kind == ArgKind::Keyword &&
               form.arguments.front().presence == Presence::Required;
    };
    if (!args.empty())
        for (const ActionForm& form : action.forms)
            if (form.In(dialect) && !form.oldModel && leadsWithKeyword(form) &&
                SlotTakes(form.arguments.front(), args.front(), dialect))
                return &form;
    for (const ActionForm& form : action.forms)
        if (form.In(dialect) && !form.oldModel && !leadsWithKeyword(form))
            return &form;
    // Reached when the candidate forms all lead with a required keyword and the first argument
    // fits none, or there are no arguments. BindArguments gives a required slot its word
    // unchecked, so a wrong keyword still lands in the slot where StopCode::Keyword can find it.
    return action.MainForm(dialect);
}

void BindArguments(const ActionForm& form, std::span<const std::string_view> args, Dialect dialect,
                   Binding& binding) {
    // Set anew without a temporary: this runs for every action line.
    for (Binding::Taken& taken : binding.taken)
        taken = Binding::Taken();
    binding.firstExtra = kNoArgument;
    binding.extraCount = 0;
    binding.missing = -1;
    // Slot numbers index both `taken` and `positional`, so a form may have at most kMaxSlots
    // slots.
    const std::size_t slotCount = form.arguments.size();
    // The slots that take words in order, and the last required one among
    // them (only the first `positionals` entries are used).
    std::array<int, kMaxSlots> positional;
    std::size_t positionals = 0;
    // An index into `positional`, not into the form's slots; -1 when no slot in order is required.
    int lastRequired = -1;
    for (std::size_t s = 0; s < slotCount; ++s) {
        const ArgSlot& slot = form.arguments[s];
        if (slot.presence == Presence::Flag || slot.after >= 0)
            continue;
        if (slot.IsRequired())
            lastRequired = static_cast<int>(positionals);
        positional[positionals++] = static_cast<int>(s);
    }
    // Only the first position and a count are kept, so a slot's words must be neighbours in
    // `args`.
    const auto take = [&](int slot, std::uint32_t arg) {
        Binding::Taken& taken = binding.taken[slot];
        if (taken.count == 0)
            taken.first = arg;
        ++taken.count;
    };
    const auto extra = [&](std::uint32_t arg) {
        if (binding.extraCount++ == 0)
            binding.firstExtra = arg;
    };
    std::size_t p = 0;
    // While this is true no word is tried as a flag. Optional slots standing before the last
    // required one count as pending too. A repeating slot stops being pending after its first
    // word, which lets a flag end its run.
    const auto requiredPending = [&] {
        if (static_cast<int>(p) > lastRequired)
            return false;
        const int slot = positional[p];
        return !(form.arguments[slot].Repeats() && binding.taken[slot].count > 0);
    };
    const std::uint32_t count = static_cast<std::uint32_t>(args.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view word = args[i];
        if (!requiredPending()) {
            // The first unfilled flag that takes the word wins. A flag word given twice is treated
            // as an ordinary word the second time.
            int flag = -1;
            for (std::size_t s = 0; s < slotCount && flag < 0; ++s)
                if (form.arguments[s].presence == Presence::Flag &&
                    !binding.Has(static_cast<int>(s)) &&
                    SlotTakes(form.arguments[s], word, dialect))
                    flag = static_cast<int>(s);
            if (flag >= 0) {
                take(flag, i);
                // Slots tied to the flag each take one following word without a fit test, moving
                // the outer loop along. With a required slot, a flag and a slot after that flag,
                // `x f 3 y` binds `x`, `f` and `3` to them, and `y` goes to the next optional slot
                // or to the extras.
                for (std::size_t s = 0; s < slotCount; ++s)
                    if (form.arguments[s].after == flag && i + 1 < count)
                        take(static_cast<int>(s), ++i);
                continue;
            }
        }
        bool placed = false;
        while (p < positionals) {
            const int slot = positional[p];
            const ArgSlot& s = form.arguments[slot];
            // A slot passed over is not visited again. With an optional number that must fit and
            // then a single name, `bob 5` fills the name with `bob` and leaves `5` as extra.
            if (s.presence == Presence::OptionalIfFits && !SlotTakes(s, word, dialect)) {
                ++p;
                continue;
            }
            Binding::Taken& taken = binding.taken[slot];
            // A flag has come between. In `a f b` the repeating slot took position 0, so it could
            // only go on at 1; `b` at position 2 moves to the next slot.
            if (taken.count > 0 && taken.first + taken.count != i) {
                ++p; // a repeating slot's words stand together
                continue;
            }
            take(slot, i);
            // A `most` of 0 sets no upper limit. Until the slot is full `p` stays, so the next
            // word is offered to the same slot.
            if (!s.Repeats() || (s.most && taken.count == s.most))
                ++p;
            placed = true;
            break;
        }
        if (!placed)
            extra(i);
    }
    for (std::size_t s = 0; s < slotCount && binding.missing < 0; ++s) {
        const ArgSlot& slot = form.arguments[s];
        if (slot.presence == Presence::Flag || binding.Has(static_cast<int>(s)))
            continue;
        // A slot tied to a flag is missing only if the flag was given, whatever its own presence
        // says; other slots only if they are required.
        if (slot.after >= 0 ? binding.Has(slot.after) : slot.IsRequired())
            binding.missing = static_cast<int>(s);
    }
}

Verdict Evaluate(const StopCondition& condition, const ActionForm& form, const Binding& binding,
                 std::span<const std::string_view> args, const ConditionContext& context) {
    if (!condition.In(context.dialect) || !form.In(context.dialect))
        return Verdict::DoesNotHold;
    int slot = -1;
    if (!condition.argument.empty()) {
        slot = form.SlotIndex(condition.argument);
        // Kept apart from a condition that names no argument, which goes on with slot -1.
        if (slot < 0)
            return Verdict::DoesNotHold;
    }
    Verdict result = Verdict::Holds;
    // One failing predicate settles the answer even after an undecided one, so Undecided is only
    // remembered here. An empty list leaves the decision to the code's own test.
    for (const Predicate& p : condition.when) {
        const Verdict v = Test(p, form, binding, args, context);
        if (v == Verdict::DoesNotHold)
            return v;
        if (v == Verdict::Undecided)
            result = v;
    }
    const Verdict code = CodeHolds(condition, form, slot, binding, args, context);
    if (code == Verdict::DoesNotHold)
        return code;
    // Holds needs both sides to hold. An undecided predicate with a holding code gives Undecided.
    return code == Verdict::Undecided ? code : result;
}

bool StateChangeWordPasses(std::string_view word) {
    // An empty word passes as well. The list is asked for its Original words because the caller
    // passes no dialect.
    return word.size() <= 1 || language_store::TheStore().states->Contains(word, Dialect::Original);
}

} // namespace velmo
