/*
 * Writes the help texts about a script's words: what an action or event does, what its arguments
 * may be, what stops the game, and what a name refers to in the pair of scripts, the map or the
 * item table. Small functions turn one table value into a phrase, and the public ones join the
 * phrases into lines. ActionDoc draws on SlotLabel, SlotText and AddConditions, while NameDoc
 * chooses a lookup by the kind of slot. An empty string means that there is nothing to say. No
 * state is kept from one call to the next, and the dialect is passed along because tables and
 * wording depend on it.
 */
#include "help/Describe.h"

#include "check/Words.h"
#include "help/Signature.h"
#include "language/Arguments.h"
#include "language/Items.h"
#include "language/Limits.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace velmo {

namespace {

// Treats the two dialects as a pair: what is not Original maps to Original.
Dialect OtherDialect(Dialect dialect) {
    return dialect == Dialect::Original ? Dialect::Extended : Dialect::Original;
}

// The dialect a set of dialects names when it is only one, else none.
std::optional<Dialect> OnlyDialect(std::uint8_t dialects) {
    // Compares the whole mask instead of testing a bit, so a set that holds both dialects, or
    // neither, falls through to nullopt.
    if (dialects == kOriginalBit)
        return Dialect::Original;
    if (dialects == kExtendedBit)
        return Dialect::Extended;
    return std::nullopt;
}

std::string Join(const std::vector<std::string>& parts, std::string_view between) {
    std::string text;
    for (const std::string& part : parts) {
        // Tests the text so far, not the position, so empty parts at the front leave no stray
        // separator before the first real one.
        if (!text.empty())
            text += between;
        text += part;
    }
    return text;
}

// A slot may take names from several spaces, and each bit set adds its phrase in the table's
// order. AiMarker with ScriptName gives "an ai_marker's targetname or an entity's scriptname".
std::string NamesText(std::uint8_t names) {
    static constexpr std::pair<std::uint8_t, std::string_view> kNames[] = {
        {NameSpace::AiMarker, "an ai_marker's targetname"},
        {NameSpace::Spline, "an info_train_spline_main's targetname"},
        {NameSpace::TargetName, "an entity's targetname"},
        {NameSpace::AiName, "an AI's ainame (exact case)"},
        {NameSpace::AiNameAnyCase, "an AI's ainame"},
        {NameSpace::ScriptName, "an entity's scriptname"},
    };
    std::vector<std::string> parts;
    for (const auto& [bit, text] : kNames)
        if (names & bit)
            parts.emplace_back(text);
    return Join(parts, " or ");
}

// The words of a list that `dialect` knows, the first few of them.
std::string WordsText(const WordList& list, Dialect dialect, std::string_view between) {
    constexpr std::size_t kMost = 8;
    std::vector<std::string> words;
    // Goes on counting after kMost words are kept, since the total decides whether the text has to
    // end in dots.
    std::size_t known = 0;
    for (const Keyword& keyword : list.words) {
        if ((keyword.dialects & DialectBit(dialect)) == 0)
            continue;
        if (++known <= kMost)
            words.emplace_back(keyword.word);
    }
    std::string text = Join(words, ", ");
    // Nine known words give the first eight and ", ..."; exactly two are joined by `between`
    // instead of a comma.
    if (known > kMost)
        text += ", ...";
    else if (words.size() == 2)
        text = words[0] + std::string(between) + words[1];
    return text;
}

// "the word nostop", "on or off", "one of inc, set, ...".
std::string KeywordsText(const WordList& list, Dialect dialect) {
    // WordsText returns just its text, so the words of this dialect are counted here once more to
    // choose the wording around it.
    std::size_t known = 0;
    for (const Keyword& keyword : list.words)
        known += (keyword.dialects & DialectBit(dialect)) != 0;
    const std::string words = WordsText(list, dialect, " or ");
    return known == 1 ? "the word " + words : known == 2 ? words : "one of " + words;
}

// The base phrase for a slot, from its kind alone. SlotText adds the word list, range, special
// names and presence, and replaces the phrase altogether for a keyword slot that has a word list.
std::string KindWords(const ArgSlot& slot) {
    switch (slot.kind) {
    case ArgKind::Name:
        return NamesText(slot.names);
    case ArgKind::TriggerEvent:
        return "the name of a `trigger` event of that block";
    case ArgKind::Block:
        return "a block of this file";
    case ArgKind::Pickup:
        return "an item's classname or pickup name";
    case ArgKind::Weapon:
        return "a weapon's classname (or pickup name)";
    case ArgKind::Number:
        return "a number";
    case ArgKind::Index:
        return "an index, 0 to 7";
    case ArgKind::Duration:
        return "milliseconds";
    case ArgKind::Keyword:
        return "a keyword";
    case ArgKind::Text:
        return "text";
    case ArgKind::Word:
        return "a word";
    case ArgKind::Sound:
        return "a sound file or sound script";
    case ArgKind::Music:
        return "a music file";
    case ArgKind::Camera:
        return "a camera file";
    case ArgKind::Video:
        return "a cinematic file";
    case ArgKind::Map:
        return "a map's name";
    case ArgKind::ScriptFile:
        return "a script file for the next map";
    case ArgKind::Folder:
        return "a game folder";
    case ArgKind::Cvar:
        return "a game setting";
    case ArgKind::Animation:
        return "an animation of the character's model";
    case ArgKind::Skin:
        return "a skin";
    case ArgKind::Head:
        return "a head";
    case ArgKind::Loadout:
        return "a loadout";
    case ArgKind::Bonus:
        return "a bonus message";
    case ArgKind::Shader:
        return "a shader";
    case ArgKind::Tag:
        return "a tag of the entity's model";
    case ArgKind::ConditionValue:
        return "a value of the condition before it";
    case ArgKind::Ignored:
        return "anything (not read)";
    }
    // The switch has no default, so compilers that warn about unhandled enumerators can point out
    // a kind added later; this line serves values outside the enumeration.
    return {};
}

std::string NumberText(std::int32_t number) {
    return std::to_string(number);
}

// Phrases one test so that ConditionText can join several with "and". A Less test on a slot named
// count with the number 3 reads "count < 3".
std::string PredicateText(const Predicate& test) {
    const std::string slot(test.slot);
    const std::string word(test.word);
    switch (test.op) {
    case Predicate::Op::Present:
        return "with " + slot;
    case Predicate::Op::WordIs:
        return slot + " is " + word;
    case Predicate::Op::WordIsNot:
        return slot + " is not " + word;
    case Predicate::Op::WordIsExact:
        return slot + " is exactly " + word;
    case Predicate::Op::NumberIs:
        return slot + " is " + NumberText(test.number);
    case Predicate::Op::Less:
        return slot + " < " + NumberText(test.number);
    case Predicate::Op::LessEqual:
        return slot + " <= " + NumberText(test.number);
    case Predicate::Op::Greater:
        return slot + " > " + NumberText(test.number);
    case Predicate::Op::GreaterEqual:
        return slot + " >= " + NumberText(test.number);
    case Predicate::Op::SameNumber:
        return slot + " equals " + std::string(test.other);
    case Predicate::Op::Known:
        return slot + " is found";
    case Predicate::Op::AiBlock:
        return "in an AI's block";
    }
    return {};
}

std::string CodeText(const StopCondition& condition, std::string_view argument) {
    // The label passed in goes before the condition's own argument name, which is used when the
    // caller gives none. Both may be empty, which the first case below allows for.
    const std::string a(argument.empty() ? condition.argument : argument);
    switch (condition.code) {
    case StopCode::MissingArgument:
        return a.empty() ? "without arguments" : "without " + a;
    case StopCode::UnknownAiName:
        return "no AI has the ainame " + a + " in that exact case";
    case StopCode::UnknownTargetName:
        return "no entity has the targetname " + a;
    case StopCode::UnknownMarker:
        return "no ai_marker has the targetname " + a;
    case StopCode::UnknownSpline:
        return "no spline has the targetname " + a;
    case StopCode::UnknownName:
        return "nothing in the map is named " + a;
    case StopCode::UnknownTriggerEvent:
        return "the block has no `trigger` event " + a;
    case StopCode::UnknownBlock:
        return "no block is named " + a;
    case StopCode::UnknownItemAtLoad:
        return "the first word of " + a + " is no item";
    case StopCode::UnknownItem:
        return "no item is named " + a;
    case StopCode::NotAWeapon:
        return a + " is an item without a weapon";
    case StopCode::NonWeaponTag:
        return a + " is an item that is no weapon";
    case StopCode::WrongItemType:
        return a + " is an item of another type";
    case StopCode::Keyword:
        return a + " is none of its words";
    case StopCode::NotANumber:
        return a + " is no number";
    case StopCode::IndexRange:
        // The phrase already states the range, and ConditionText adds no tests in brackets for
        // this code.
        return a + " is outside 0-7";
    case StopCode::NumberRange:
        return a + " is out of range";
    case StopCode::DivisionByZero:
        return "a division by zero";
    case StopCode::NoValueList:
        return "the condition has no values";
    case StopCode::PlayerBlockOnly:
        return "outside the player's block";
    case StopCode::NotInPlayerBlock:
        return "in the player's block";
    case StopCode::AlwaysFatal:
        return "always";
    case StopCode::SoundTableFull:
        return "the level registers too many sounds";
    case StopCode::UnknownData:
        return a + " is not in the game's data";
    case StopCode::NoUseFunction:
        return "the entity " + a + " cannot be used";
    case StopCode::BadCharacters:
        return a + " holds bytes other than letters, digits, _ - /";
    case StopCode::ReservedName:
        return a + " is a name the game keeps for itself";
    case StopCode::RuntimeState:
        return "the game's state when it runs";
    case StopCode::UnknownState:
        return "a header word is no state (relaxed, query, alert, combat)";
    }
    return {};
}

bool StopsTheGame(const StopCondition& condition, Dialect dialect) {
    // Both outcomes count as stopping the game; conditions with another outcome, or of the other
    // dialect, stay out of the lists AddConditions writes.
    return condition.In(dialect) &&
           (condition.outcome == Outcome::Fatal || condition.outcome == Outcome::Crash);
}

// The label of slot `name` in the first form of the dialect that has it.
std::string LabelOf(std::span<const ActionForm> forms, Dialect dialect, std::string_view name) {
    // Skips forms for old-style models just as ActionDoc does when it lists the slots, so a
    // condition calls an argument by the label the reader finds in that list. Without forms, as
    // for events, the loop does nothing and the plain name is returned.
    for (const ActionForm& form : forms)
        if (form.In(dialect) && !form.oldModel)
            if (const int slot = form.SlotIndex(name); slot >= 0)
                return SlotLabel(form, std::size_t(slot));
    return std::string(name);
}

// The conditions that stop the game, under a heading for load and one for
// run.
void AddConditions(std::string& text, std::span<const StopCondition> conditions, Dialect dialect,
                   std::span<const ActionForm> forms = {}) {
    // Goes through the conditions once for each time, so those for loading come first whatever the
    // table's order.
    for (const StopTime time : {StopTime::Load, StopTime::Run}) {
        // Set at the first condition that applies, so a heading appears once and a time without
        // conditions gets none.
        bool headed = false;
        for (const StopCondition& condition : conditions) {
            if (condition.time != time || !StopsTheGame(condition, dialect))
                continue;
            if (!headed)
                text += time == StopTime::Load ? "\nStops the level from loading:"
                                               : "\nStops the game when it runs:";
            headed = true;
            text += "\n  " + ConditionText(condition, LabelOf(forms, dialect, condition.argument));
        }
    }
}

std::string OnlyLine(std::uint8_t dialects, std::string_view what) {
    const std::optional<Dialect> only = OnlyDialect(dialects);
    // Nothing to say unless exactly one dialect has it. Callers test for the empty text before
    // they add a line break.
    if (!only)
        return {};
    std::string line = "Only ";
    line += GameName(*only);
    line += " has this ";
    line += what;
    line += '.';
    return line;
}

std::string NumberWord(double value) {
    char text[32];
    // Six significant digits without trailing zeros: 128.0 becomes 128, 0.5 stays 0.5 and 1234567
    // becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool NotInSinglePlayer(const EntityIndex& map, std::size_t entity) {
    const std::string_view value = map.Value(entity, kNotSingleKey);
    // An empty value counts as not set. Otherwise GameInteger reads the text, and a result of zero
    // leaves the entity in the game.
    return !value.empty() && GameInteger(value) != 0;
}

// The first entity whose `key` is `name` (of class `classname` when one is
// given), exactly or in any letter case.
std::optional<std::size_t> FindEntity(const EntityIndex& map, EntityIndex::Key key,
                                      std::string_view name, std::string_view classname,
                                      bool exact) {
    // The index supplies candidates in any letter case; the tests below narrow them by class and,
    // with `exact`, by comparing the stored value byte for byte. The first one left in the index's
    // order wins.
    for (const std::size_t entity : map.Find(key, name)) {
        if (!classname.empty() &&
            !NamesEqual(map.Value(entity, EntityIndex::Key::Classname), classname))
            continue;
        if (exact && map.Value(entity, key) != name)
            continue;
        return entity;
    }
    return std::nullopt;
}

// How names of one space are looked up in the map: the bit that stands for it in a slot's mask,
// the key to search, the class the entity must have (empty for any), and the words that describe
// it in a text.
struct Space {
    std::uint8_t bit;
    EntityIndex::Key key;
    std::string_view classname;
    std::string_view what; // "ai_marker", "AI", "entity"
    std::string_view keyName;
};

// The order matters for slots that take several spaces, as MapNameDoc returns at the first row
// with a match. The two ainame rows differ in their bit alone, which ExactCase uses to tell
// whether letter case counts.
constexpr Space kSpaces[] = {
    {NameSpace::AiMarker, EntityIndex::Key::Targetname, "ai_marker", "ai_marker", "targetname"},
    {NameSpace::Spline, EntityIndex::Key::Targetname, "info_train_spline_main", "spline",
     "targetname"},
    {NameSpace::TargetName, EntityIndex::Key::Targetname, {}, "entity", "targetname"},
    {NameSpace::AiName, EntityIndex::Key::Ainame, {}, "AI", "ainame"},
    {NameSpace::AiNameAnyCase, EntityIndex::Key::Ainame, {}, "AI", "ainame"},
    {NameSpace::ScriptName, EntityIndex::Key::Scriptname, {}, "entity", "scriptname"},
};

// AI names and scriptnames are also what script blocks are called, so for these MapNameDoc looks
// for a block as well as an entity.
bool NamesBlocks(const ArgSlot& slot) {
    return slot.names & (NameSpace::AiName | NameSpace::AiNameAnyCase | NameSpace::ScriptName);
}

std::string_view FileName(ScriptKind kind) {
    return kind == ScriptKind::Ai ? "the AI script" : "the level script";
}

// "Block 'x': the AI script, line 12", for the first block of the name in
// the AI script, else in the level script; empty when neither has one.
std::string BlockLine(PairModels pair, std::string_view name) {
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        const std::uint32_t block = FirstBlockNamed(*model, name);
        if (block == kNoWord)
            continue;
        // A header can hold several names, so the word that matched is looked up and quoted as the
        // script spells it, not as the caller wrote it.
        const ScriptWord& word = model->words[BlockNameWord(*model, model->blocks[block], name)];
        return "Block " + Quote(model->Source(word)) + ": " + std::string(FileName(model->kind)) +
               ", line " + std::to_string(word.line);
    }
    return {};
}

// Tries the special words first, then the blocks of the scripts, then the map. A block line found
// on the way is kept in `lines` and stands above whatever the map adds, so a name can be explained
// from both sides.
std::string MapNameDoc(PairModels pair, const EntityIndex* map, Dialect dialect,
                       const ArgSlot& slot, std::string_view name) {
    std::vector<std::string> lines;
    // The two special words count only where the slot carries the option; in other slots they are
    // looked up like any other name.
    if (slot.Has(SlotOption::Player) && NamesEqual(name, "player"))
        return "player: the player";
    if (slot.Has(SlotOption::Self) && NamesEqual(name, "self*"))
        return "self*: the character whose script runs it";
    if (NamesBlocks(slot))
        if (std::string block = BlockLine(pair, name); !block.empty())
            lines.push_back(std::move(block));
    // Without a map the scripts alone can answer, and the remark that the name is unknown there
    // appears just when no block was found either.
    if (map == nullptr) {
        if (lines.empty())
            lines.push_back("No map goes with the pair: what " + Quote(name) +
                            " names there is not known");
        return Join(lines, "\n");
    }
    // A trailing * names every entity whose name begins with the rest.
    if (slot.Has(SlotOption::Star) && name.size() > 1 && name.back() == '*') {
        // The size test before this keeps out a lone *, whose empty prefix would fit every entity.
        // For door* the prefix is door.
        const std::string_view prefix = name.substr(0, name.size() - 1);
        // The first space with a match gives the whole answer, so the count covers that space and
        // is not a sum over all of them.
        for (const Space& space : kSpaces) {
            if ((slot.names & space.bit) == 0)
                continue;
            std::size_t count = 0;
            std::size_t first = 0;
            for (std::size_t entity = 0; entity < map->size(); ++entity) {
                const std::string_view value = map->Value(entity, space.key);
                // Checking the length first makes substr yield a piece exactly as long as the
                // prefix; shorter values, among them empty ones, cannot match.
                if (value.size() < prefix.size() ||
                    !NamesEqual(value.substr(0, prefix.size()), prefix))
                    continue;
                if (!space.classname.empty() &&
                    !NamesEqual(map->Value(entity, EntityIndex::Key::Classname), space.classname))
                    continue;
                // Keeps the first hit for the example in the text. `first` is read only when the
                // count is above zero, so its starting value is never taken for a hit.
                if (count++ == 0)
                    first = entity;
            }
            if (count == 0)
                continue;
            std::string line = "Every " + std::string(space.what) + " whose " +
                               std::string(space.keyName) + " begins with " + Quote(prefix) + ": " +
                               std::to_string(count) + " in the map, the first " +
                               Quote(map->Value(first, space.key)) + ", " +
                               EntityText(*map, first, dialect);
            lines.push_back(std::move(line));
            return Join(lines, "\n");
        }
        lines.push_back("No name in the map begins with " + Quote(prefix));
        return Join(lines, "\n");
    }
    // A near miss: an entity that fits but for letter case, in a space where case counts. It is
    // kept aside while the remaining spaces are tried, since a real match in one of them goes
    // before it.
    std::optional<std::size_t> otherCase;
    for (const Space& space : kSpaces) {
        if ((slot.names & space.bit) == 0)
            continue;
        const bool exact = ExactCase(space.bit);
        if (const auto entity = FindEntity(*map, space.key, name, space.classname, exact)) {
            lines.push_back("In the map: " + EntityText(*map, *entity, dialect));
            return Join(lines, "\n");
        }
        // Spaces that ignore case need no second search, as the one above was already the loose
        // one.
        if (exact && !otherCase)
            otherCase = FindEntity(*map, space.key, name, space.classname, false);
    }
    std::string line = Quote(name) + " is not " + NamesText(slot.names) + " in the map";
    if (otherCase)
        line += "; " + Quote(map->Value(*otherCase, EntityIndex::Key::Ainame)) + " (" +
                EntityText(*map, *otherCase, dialect) +
                ") differs only in letter case, and this name must match exactly";
    lines.push_back(std::move(line));
    return Join(lines, "\n");
}

std::string TriggerEventDoc(PairModels pair, std::string_view name, std::string_view block) {
    // An event name has meaning only within its block, so without a block there is no answer.
    if (block.empty())
        return {};
    // Tells two failures apart at the end: neither script has the block, or a block exists but
    // lacks the event.
    bool blockFound = false;
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        const std::uint32_t b = FirstBlockNamed(*model, block);
        if (b == kNoWord)
            continue;
        blockFound = true;
        // A block without the event does not end the search: the level script may have a block of
        // the same name that has it.
        const std::uint32_t event = TriggerEventOf(*model, b, name);
        if (event == kNoWord)
            continue;
        const ScriptWord& word = model->words[model->events[event].firstHeaderWord];
        return "Event " + Quote("trigger " + std::string(name)) + " of block " + Quote(block) +
               ": " + std::string(FileName(model->kind)) + ", line " + std::to_string(word.line);
    }
    if (!blockFound)
        return "No block " + Quote(block) + " in the pair, so no event " + Quote(name);
    return "Block " + Quote(block) + " has no event " + Quote("trigger " + std::string(name));
}

std::string ItemDoc(Dialect dialect, const ArgSlot& slot, std::string_view name) {
    const Item* item = FindItem(dialect, name, slot.itemRule);
    if (item == nullptr) {
        std::string line = "No item is named " + Quote(name);
        // A miss is tried again in the other dialect under the same rule, so the text can say that
        // the item exists, just not in this game.
        if (FindItem(OtherDialect(dialect), name, slot.itemRule) != nullptr)
            line += " in " + std::string(GameName(dialect)) + "; " +
                    std::string(GameName(OtherDialect(dialect))) + " has one";
        return line;
    }
    std::string line = "Item " + Quote(item->classname) + ": " + std::string(item->typeName);
    if (!item->pickup.empty())
        line += ", picked up as " + Quote(item->pickup);
    // Said for weapon slots alone, since other slots accept such an item. The wording separates
    // items that carry some other tag from items that carry none.
    if (slot.kind == ArgKind::Weapon && !item->HasWeaponTag())
        line += item->HasTag() ? "; it is no weapon" : "; it gives no weapon";
    return line;
}

} // namespace

std::string_view GameName(Dialect dialect) {
    return dialect == Dialect::Original ? "the original game" : "the extended game";
}

// Adds the phrases from left to right: kind, words, range, special names, presence. An optional
// number slot with a range of 0 to 7 reads "a number from 0 to 7 (optional)".
std::string SlotText(const ArgSlot& slot, Dialect dialect) {
    std::string text = KindWords(slot);
    // The words say all there is about a keyword slot, so they replace the base phrase; for other
    // kinds they are accepted besides it and are appended. A keyword slot without a list keeps "a
    // keyword".
    if (slot.kind == ArgKind::Keyword && slot.words != nullptr) {
        text = KeywordsText(*slot.words, dialect);
    } else if (slot.words != nullptr) {
        text += ", or " + WordsText(*slot.words, dialect, " or ");
    }
    if (slot.kind == ArgKind::Number && slot.hasRange)
        text += " from " + NumberText(slot.min) + " to " + NumberText(slot.max);
    if (slot.Has(SlotOption::Player))
        text += ", or player";
    if (slot.Has(SlotOption::Self))
        text += ", or self* for the caller";
    if (slot.Has(SlotOption::Star))
        text += "; a trailing * takes every name it begins";
    // A required slot gets no remark, being the plain case. The two optional presences read the
    // same here.
    switch (slot.presence) {
    case Presence::Required:
        break;
    case Presence::Optional:
    case Presence::OptionalIfFits:
        text += " (optional)";
        break;
    case Presence::Repeat:
        text += " (any number)";
        break;
    case Presence::RepeatRequired:
        text += " (one or more)";
        break;
    case Presence::Flag:
        text += " (optional, anywhere after the required words)";
        break;
    }
    return text;
}

// Prefers the word that the syntax line shows for the slot, so that the list of slots matches the
// line above it, and falls back to the slot's own name where that piece is unusable. `slot` must
// be a valid index into form.arguments.
std::string SlotLabel(const ActionForm& form, std::size_t slot) {
    const std::vector<TextRange> parts = SyntaxParts(form.syntax, form.arguments.size());
    const std::string_view name = form.arguments[slot].name;
    // The syntax can have fewer pieces than the form has arguments; such slots have no piece to
    // take a label from.
    if (slot >= parts.size())
        return std::string(name);
    std::string label;
    for (const char c : form.syntax.substr(parts[slot].from, parts[slot].to - parts[slot].from))
        if (c != '<' && c != '>' && c != '[' && c != ']')
            label += c;
    // The dots go before the blanks because a blank may stand between word and dots: [count ...]
    // loses its brackets, then the dots, then the blank, and leaves count.
    if (label.ends_with("..."))
        label.resize(label.size() - 3);
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    // A keyword slot's word is no name for it.
    const ArgSlot& argument = form.arguments[slot];
    // What still holds a bar or a blank is a choice or a phrase, such as on|off, and would not
    // serve as a name.
    if (label.empty() || label.find_first_of("| ") != std::string::npos ||
        (argument.kind == ArgKind::Keyword && argument.words != nullptr &&
         argument.words->Contains(label, Dialect::Extended)))
        return std::string(name);
    return label;
}

std::string ConditionText(const StopCondition& condition, std::string_view argument) {
    std::string text = CodeText(condition, argument);
    // The tests all belong to one condition, hence "and". For IndexRange they are dropped, as the
    // phrase has already named the range.
    if (condition.code != StopCode::IndexRange && !condition.when.empty()) {
        std::vector<std::string> tests;
        for (const Predicate& test : condition.when)
            tests.push_back(PredicateText(test));
        text += " (" + Join(tests, " and ") + ")";
    }
    // The game's own message takes the place of the crash remark, so a crash that has one shows
    // only the message.
    if (!condition.message.empty()) {
        // On one line, whatever lines the game's message has.
        std::string message;
        // A run of line breaks turns into one blank and breaks at the start into none, so "a\r\nb"
        // comes out as "a b".
        for (const char c : condition.message)
            if (c != '\n' && c != '\r')
                message += c;
            else if (!message.empty() && message.back() != ' ')
                message += ' ';
        text += ": \"" + message + "\"";
    } else if (condition.outcome == Outcome::Crash)
        text += " (a crash)";
    return text;
}

std::string ActionDoc(const ActionInfo& action, Dialect dialect) {
    std::string text;
    // All the text below is about `shown`: the dialect asked for when it has the action, else the
    // other one. So an action the current game lacks is still explained, after a line that says
    // so.
    Dialect shown = dialect;
    if (!action.In(dialect)) {
        shown = OtherDialect(dialect);
        text += Quote(action.name) + " is an action of " + std::string(GameName(shown)) +
                " only: " + std::string(GameName(dialect)) + " does not know it.\n";
    }
    bool first = true;
    // One line of syntax per form, old-style models included; their slots are left out of the list
    // further down.
    for (const ActionForm& form : action.forms) {
        if (!form.In(shown))
            continue;
        if (!first)
            text += '\n';
        first = false;
        text += action.name;
        // "(none)" is the table's way to say that a form takes no arguments, so it is not printed.
        if (form.syntax != "(none)") {
            text += ' ';
            text += form.syntax;
        }
        if (form.oldModel)
            text += "   (characters of old-style models)";
    }
    if (!action.summary.empty()) {
        text += '\n';
        text += action.summary;
    }
    // Each slot once; a keyword slot that several forms lead with takes the
    // words of them all.
    std::vector<std::pair<std::string, std::string>> slots;
    std::vector<Keyword> leading;
    std::string leadingName;
    for (const ActionForm& form : action.forms) {
        if (!form.In(shown) || form.oldModel)
            continue;
        for (const ArgSlot& slot : form.arguments) {
            // The loop carries no index, so it is worked out from the slot's address. This needs
            // `slot` to be a reference into form.arguments, not a copy.
            const std::string label = SlotLabel(form, std::size_t(&slot - form.arguments.data()));
            const auto listed = std::find_if(slots.begin(), slots.end(),
                                             [&](const auto& s) { return s.first == label; });
            // Gathers words from the first slot of each form, as long as its label is the one
            // first met; a leading slot with another label is listed by itself. This happens even
            // when the label is already listed, since a later form may bring new words.
            if (slot.kind == ArgKind::Keyword && slot.words != nullptr &&
                (leadingName.empty() || leadingName == label) && &slot == &form.arguments[0]) {
                leadingName = label;
                leading.insert(leading.end(), slot.words->words.begin(), slot.words->words.end());
            }
            // A label met again adds no line: the description from the first form that has it
            // stands.
            if (listed == slots.end())
                slots.emplace_back(label, SlotText(slot, shown));
        }
    }
    if (!leading.empty()) {
        const WordList all{{}, leading};
        // The description written from one form's words is replaced by one made from the words of
        // all of them. KeywordsText still filters by dialect, so the words may come from both.
        for (auto& [name, description] : slots)
            if (name == leadingName)
                description = KeywordsText(all, shown);
    }
    for (const auto& [name, description] : slots)
        text += "\n  " + name + ": " + description;
    // The forms go along so that LabelOf can name arguments as in the list just written.
    AddConditions(text, action.conditions, shown, action.forms);
    // Left out when `shown` is the other dialect, because the first line has then said already
    // that one game alone has the action.
    if (std::string only = OnlyLine(action.dialects, "action"); !only.empty() && shown == dialect)
        text += '\n' + only;
    return text;
}

std::string EventDoc(const EventInfo& event, Dialect dialect) {
    std::string text;
    // The same fallback as in ActionDoc: an event of the other game is described by that game's
    // rules.
    Dialect shown = dialect;
    if (!event.In(dialect)) {
        shown = OtherDialect(dialect);
        text += Quote(event.name) + " is an event of " + std::string(GameName(shown)) +
                " only: " + std::string(GameName(dialect)) + " does not know it.\n";
    }
    text += event.name;
    if (event.params != "(none)") {
        text += ' ';
        text += event.params;
    }
    if (!event.summary.empty()) {
        text += '\n';
        text += event.summary;
    }
    // The rule by which the game picks an event decides what its words mean, so each case explains
    // both, along with why a later event of the block may not run.
    switch (event.match) {
    case EventMatch::Text:
        text += "\nIts words, joined by single blanks, must equal the text it is fired with "
                "(in any case); an event without words runs for any text. The block's first "
                "event that matches runs, a later one never.";
        break;
    case EventMatch::Health:
        text += "\nRuns when its number is above the health now and at most the health "
                "before; without a number it runs on any pain. The block's first event that "
                "matches runs, a later one never.";
        break;
    case EventMatch::None:
        text += "\nIts words are not read: the block's first such event runs, a later one "
                "never.";
        break;
    }
    if (event.fired == FiredOn::Player)
        text += "\nThe game fires it only in the player's block.";
    // Events have no forms, so the conditions name their arguments just as the table does.
    AddConditions(text, event.conditions, shown);
    if (std::string only = OnlyLine(event.dialects, "event"); !only.empty() && shown == dialect)
        text += '\n' + only;
    return text;
}

std::string EntityText(const EntityIndex& map, std::size_t entity, Dialect dialect) {
    const std::string_view classname = map.Value(entity, EntityIndex::Key::Classname);
    std::string text =
        classname.empty() ? std::string("an entity without a classname") : std::string(classname);
    if (const std::optional<EntityIndex::Point> origin = map.Origin(entity))
        text += " at (" + NumberWord(origin->x) + " " + NumberWord(origin->y) + " " +
                NumberWord(origin->z) + ")";
    text += ", line " + std::to_string(map.Line(entity)) + " of the map";
    // At most one reason is given, and removal at spawn goes first; the notsingle key is read only
    // when the class stays in the game.
    if (IsRemovedAtSpawn(dialect, classname))
        text += "; the game removes it at spawn, so no action finds it";
    else if (NotInSinglePlayer(map, entity))
        text += "; not in single player (notsingle), so no action finds it";
    return text;
}

std::string NameDoc(PairModels pair, const EntityIndex* map, Dialect dialect, ScriptKind file,
                    const ArgSlot& slot, std::string_view name, std::string_view block) {
    if (name.empty())
        return {};
    // Kinds that refer to something in the scripts, the map or the item table get a lookup, the
    // rest an empty text. `block` matters for trigger events alone and `file` for block names
    // alone.
    switch (slot.kind) {
    case ArgKind::Name:
        return MapNameDoc(pair, map, dialect, slot, name);
    case ArgKind::TriggerEvent:
        return TriggerEventDoc(pair, name, block);
    case ArgKind::Block: {
        // A block argument means a block of the same script, so just this file is searched, unlike
        // BlockLine, which tries both.
        const ScriptModel& model = pair.Of(file);
        const std::uint32_t found = FirstBlockNamed(model, name);
        if (found == kNoWord)
            return "No block " + Quote(name) + " in this file";
        const ScriptWord& word = model.words[BlockNameWord(model, model.blocks[found], name)];
        return "Block " + Quote(model.Source(word)) + ": this file, line " +
               std::to_string(word.line);
    }
    case ArgKind::Pickup:
    case ArgKind::Weapon:
        return ItemDoc(dialect, slot, name);
    default:
        return {};
    }
}

std::string BlockNameDoc(const EntityIndex* map, Dialect dialect, ScriptKind file,
                         std::string_view name) {
    // Answered before the map is asked, because here the name stands for the player and not for an
    // AI's ainame.
    if (file == ScriptKind::Ai && NamesEqual(name, "player"))
        return "The player's block";
    if (map == nullptr)
        return {};
    const bool ai = file == ScriptKind::Ai;
    // Blocks of the AI script belong to characters by ainame, those of the level script to
    // entities by scriptname. The search below ignores letter case and asks for no class.
    const EntityIndex::Key key = ai ? EntityIndex::Key::Ainame : EntityIndex::Key::Scriptname;
    if (const auto entity = FindEntity(*map, key, name, {}, false))
        return std::string(ai ? "The character of this block: " : "The entity of this block: ") +
               EntityText(*map, *entity, dialect);
    return std::string(ai ? "The map has no AI with the ainame "
                          : "The map has no entity with "
                            "the scriptname ") +
           Quote(name) + ": the game never reads this block";
}

std::string BlockHeaderDoc(const ScriptModel& model, Dialect dialect, std::uint32_t block) {
    const ScriptBlock& header = model.blocks[block];
    // A header with one name, or none, needs no explanation. `block` must be a valid index into
    // model.blocks.
    if (header.name == kNoWord || header.nameCount < 2)
        return {};
    std::string text = "One of the " + std::to_string(header.nameCount) + " names " +
                       QuoteWords(model, header.name, header.nameCount) + " of this block: ";
    if (dialect == Dialect::Extended && model.kind == ScriptKind::Ai)
        return text + "the character of each reads it";
    return text + "only the extended game's AI script reads a header of several names";
}

// Breaks lines at blanks to keep them within `width`, and wraps each existing line by itself so
// that its indent carries over. With width 10, "alpha beta gamma" becomes "alpha beta" and then
// "gamma" behind two blanks.
std::string WrapLines(std::string_view text, std::size_t width) {
    std::string wrapped;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For an empty or blank line the search returns npos, which min turns into the line's own
        // length.
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        // Continuations stand two blanks deeper than the line they belong to, so the rest of a
        // slot's description does not look like a new slot.
        const std::string more(indent + 2, ' ');
        bool first = true;
        while (true) {
            // The indent of a continuation takes away at most half the width, so deep indents
            // still leave room for text. At width 40 with 4 blanks, 36 characters remain.
            const std::size_t room = first ? width : width - std::min(width / 2, more.size());
            if (!first)
                wrapped += more;
            if (line.size() <= room) {
                wrapped += line;
                break;
            }
            // The search may also hit the blank right after the last column: it is not written, so
            // the text before it fills the room exactly.
            std::size_t cut = line.rfind(' ', room);
            // A break inside the indent would put out a line of blanks. The next blank to the
            // right is used instead, so a word too long for the room sticks out whole and is not
            // cut.
            if (cut == std::string_view::npos || cut <= indent)
                cut = line.find(' ', room);
            // With no blank left to break at, the rest goes out in one piece, past the width.
            if (cut == std::string_view::npos) {
                wrapped += line;
                break;
            }
            wrapped += line.substr(0, cut);
            wrapped += '\n';
            // Skips the blank at the break, as the new line takes its place.
            line = line.substr(cut + 1);
            first = false;
        }
        if (end == text.size())
            break;
        wrapped += '\n';
        start = end + 1;
    }
    return wrapped;
}

} // namespace velmo
