/*
 * Answers what the word under the caret refers to and where a name is used, across the AI script
 * and the level script. PositionAt finds the action and slot at the caret, and BoundAction fits
 * the action's words to the slots of its form, which tells what kind of name each word is.
 * FindDefinition goes from an argument to an event, a block or a map entity, in that order. The
 * reference searches go the other way: they walk all actions through ForEachNamingArgument,
 * compare names with NamesEqual and sort what they find by file and offset.
 */
#include "navigate/PairLookup.h"

#include "check/Words.h"
#include "language/Arguments.h"
#include "language/Limits.h"
#include "navigate/Position.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <span>

namespace velmo {

namespace {

// One past the word's last byte.
std::uint32_t End(const ScriptWord& word) {
    return word.offset + word.length;
}

} // namespace

// The word must be a real index: kNoWord has to be ruled out by the caller, since it is used to
// index the words unchecked.
ScriptPlace PlaceOf(const ScriptModel& model, std::uint32_t word) {
    const ScriptWord& w = model.words[word];
    return {model.kind, w.offset, w.length, w.line, w.column};
}

// An offset past the end counts as the end. Either line break byte stops the walk, so an offset
// between a carriage return and its line feed gives an empty line. The result is a view into
// `bytes` and lives no longer than they do.
std::string_view LineAround(std::string_view bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    std::size_t start = offset;
    while (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r')
        --start;
    std::size_t end = offset;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    return bytes.substr(start, end - start);
}

std::uint32_t WordAtCaret(const ScriptModel& model, std::size_t offset) {
    // The words stand in the order of the file: the last one that starts at
    // or before the caret is the only one that can hold it.
    const auto after =
        std::upper_bound(model.words.begin(), model.words.end(), offset,
                         [](std::size_t at, const ScriptWord& word) { return at < word.offset; });
    if (after == model.words.begin())
        return kNoWord;
    const auto word = std::prev(after);
    // A caret right behind the last byte still counts as on the word: one at offset 10 with length
    // 5 is hit from 10 to 15 and missed at 16. Where two words touch, the border belongs to the
    // later one, as that is the last to start at or before it.
    if (offset > End(*word))
        return kNoWord;
    return static_cast<std::uint32_t>(word - model.words.begin());
}

WordRole RoleOf(const ScriptModel& model, std::uint32_t word) {
    WordRole role;
    if (word >= model.words.size())
        return role;
    // The position at the word's first byte stands on it (its dialect
    // matters only for the slots, which a role does not tell).
    const Position position = PositionAt(model, Dialect::Extended, model.words[word].offset);
    // The position may stand on no word or on another one; the role then stays empty.
    if (position.word != word)
        return role;
    role.block = position.block;
    role.event = position.event;
    role.action = position.action;
    role.index = position.index;
    // The fields above are copied for all roles alike, so each case clears those that have no
    // meaning for it: a block's name belongs to no event and no action, a header word to no
    // action.
    switch (position.role) {
    case Position::Role::BlockName:
        role.kind = WordRole::Kind::BlockName;
        role.event = kNoWord;
        role.action = kNoWord;
        break;
    case Position::Role::EventHeader:
        role.kind = WordRole::Kind::Header;
        role.action = kNoWord;
        break;
    case Position::Role::ActionName:
    // The action's name and its arguments share one kind; the index copied above tells them apart.
    case Position::Role::Argument:
        role.kind = WordRole::Kind::Action;
        break;
    case Position::Role::Attribute:
        role.kind = WordRole::Kind::Attribute;
        break;
    case Position::Role::None:
        // A fresh role, so that the block and event copied above do not leak out with a word that
        // has no role.
        return WordRole{};
    }
    return role;
}

// Returns the word of the header that matched and not the header's first word, so that a block of
// several names is shown at the one asked for.
std::uint32_t BlockNameWord(const ScriptModel& model, const ScriptBlock& block,
                            std::string_view name) {
    for (const std::uint32_t word : NameWords(block))
        if (NamesEqual(model.Text(word), name))
            return word;
    return kNoWord;
}

// When several blocks have the name, the first in the file wins. An empty name finds nothing, so
// that it cannot match an empty word in some header.
std::uint32_t FirstBlockNamed(const ScriptModel& model, std::string_view name) {
    if (name.empty())
        return kNoWord;
    for (std::uint32_t b = 0; b < model.blocks.size(); ++b)
        if (BlockNameWord(model, model.blocks[b], name) != kNoWord)
            return b;
    return kNoWord;
}

// Looks only at the given block's own events, which lie side by side in model.events. The result
// is an index into that whole list and not a count from the block's first event; the block must be
// a valid index.
std::uint32_t TriggerEventOf(const ScriptModel& model, std::uint32_t block,
                             std::string_view event) {
    if (event.empty())
        return kNoWord;
    const ScriptBlock& b = model.blocks[block];
    for (std::uint32_t e = b.firstEvent; e < b.firstEvent + b.eventCount; ++e) {
        const ScriptEvent& candidate = model.events[e];
        if (model.IsTriggerEvent(candidate) &&
            NamesEqual(model.Text(candidate.firstHeaderWord + 1), event))
            return e;
    }
    return kNoWord;
}

namespace {

// A slot that names a block of the pair: an AI's or a scripted entity's name,
// or a block of the file.
bool NamesBlocks(const ArgSlot& slot) {
    // A Name slot counts when at least one of its bits is for AI or script names; one with only
    // targetname bits does not, and its name is then sought in the map alone.
    return slot.kind == ArgKind::Block ||
           (slot.kind == ArgKind::Name &&
            (slot.names & (NameSpace::AiName | NameSpace::AiNameAnyCase | NameSpace::ScriptName)));
}

// An action's arguments bound to the slots of its form.
struct BoundAction {
    // One object can be bound to action after action and keeps using its buffers; each Bind
    // replaces what the last one left. After a Bind that returned false the other members must not
    // be read, because form is null and the binding may still be that of an earlier action.
    const ActionInfo* info = nullptr;
    const ActionForm* form = nullptr;
    std::vector<std::string_view> words;
    std::string text;
    std::vector<std::string_view> args;
    Binding binding;

    bool Bind(const ScriptModel& model, const ScriptAction& action, Dialect dialect) {
        info = FindAction(model.kind, dialect, model.Text(action.firstWord));
        // Cleared first, so that an unknown action does not leave the form of the one before.
        form = nullptr;
        if (info == nullptr)
            return false;
        words.clear();
        for (std::uint32_t w = action.firstWord + 1; w < action.firstWord + action.wordCount; ++w)
            words.push_back(model.Text(w));
        // The words are joined and split anew, because the action's reading in the dialect decides
        // what one argument is, and that need not be one word of the line.
        JoinArguments(words, LimitsOf(model.kind, dialect).argumentBytes, text);
        SplitArguments(text, info->ReadingIn(dialect), args);
        // The form is picked by the arguments, so it can only be known after the split; an action
        // that fits no form has no slots to speak of.
        form = PickForm(*info, dialect, args);
        if (form == nullptr)
            return false;
        BindArguments(*form, args, dialect, binding);
        return true;
    }

    // The word of the line that holds slot `slot`'s first argument, or
    // kNoWord.
    std::uint32_t WordOf(const ScriptAction& action, Dialect dialect, int slot) const {
        if (!binding.Has(slot))
            return kNoWord;
        // Here the rest of the line is read as one argument, which is placed at its first word.
        if (info->ReadingIn(dialect) == Reading::Whole)
            return action.firstWord + 1;
        // Counted from the word after the action's name: with firstWord 20 and four words,
        // argument 2 is word 23, while argument 3 would be 24, past the line, and gives kNoWord.
        const std::uint32_t word = action.firstWord + 1 + binding.taken[std::size_t(slot)].first;
        return word < action.firstWord + action.wordCount ? word : kNoWord;
    }

    // The block a TriggerEvent slot's event is of: the word of the last name
    // slot before it.
    std::uint32_t BlockWordBefore(const ScriptAction& action, Dialect dialect, int slot) const {
        // Stops at the nearest Name slot even when that one took no word, so the result can be
        // kNoWord although an earlier slot has a name.
        for (int s = slot - 1; s >= 0; --s)
            if (form->arguments[std::size_t(s)].kind == ArgKind::Name)
                return WordOf(action, dialect, s);
        return kNoWord;
    }
};

// Calls `visit(action, bound, slot index, word)` for each argument of the
// file's actions whose slot names something (a name, a block, an event);
// with `only`, of that event's actions.
template <typename Visit>
void ForEachNamingArgument(const ScriptModel& model, Dialect dialect, Visit visit,
                           const ScriptEvent* only = nullptr) {
    // Shared by all actions of the walk, so the `bound` that visit receives holds good only during
    // that call.
    BoundAction bound;
    const std::span<const ScriptEvent> events =
        only != nullptr ? std::span<const ScriptEvent>(only, 1) : std::span(model.events);
    for (const ScriptEvent& event : events) {
        // An event flagged as attributes is skipped whole, and none of its lines is matched with
        // an action's form.
        if (event.attributes)
            continue;
        for (const ScriptAction& action : model.Actions(event)) {
            // An action without arguments names nothing, so it is not worth binding; one that
            // cannot be bound is passed over and the walk goes on.
            if (action.wordCount < 2 || !bound.Bind(model, action, dialect))
                continue;
            for (std::size_t s = 0; s < bound.form->arguments.size(); ++s) {
                const ArgKind kind = bound.form->arguments[s].kind;
                if (kind != ArgKind::Name && kind != ArgKind::Block &&
                    kind != ArgKind::TriggerEvent)
                    continue;
                const std::uint32_t word = bound.WordOf(action, dialect, int(s));
                // Slots that the line left unfilled have no word and are not visited, so visit can
                // use the word as an index.
                if (word != kNoWord)
                    visit(action, bound, int(s), word);
            }
        }
    }
}

// The block a name argument names: the first of that name in the AI script,
// else in the level script (for a block of this file, in `model`).
struct NamedBlock {
    // A null file and kNoWord go together and mean that no block was found.
    const ScriptModel* file = nullptr;
    std::uint32_t block = kNoWord;
};

NamedBlock FindNamedBlock(PairModels pair, const ScriptModel& model, const ArgSlot& slot,
                          std::string_view name) {
    // A Block slot means a block of the file the action is in, so the other script is not searched
    // even when it has the name.
    if (slot.kind == ArgKind::Block) {
        const std::uint32_t block = FirstBlockNamed(model, name);
        return block == kNoWord ? NamedBlock{} : NamedBlock{&model, block};
    }
    for (const ScriptModel* file : {&pair.ai, &pair.level}) {
        const std::uint32_t block = FirstBlockNamed(*file, name);
        if (block != kNoWord)
            return {file, block};
    }
    return {};
}

// The entity of the map a name argument names, by its slot's name spaces.
std::size_t FindEntity(const EntityIndex& map, const ArgSlot& slot, std::string_view name) {
    const auto first = [&](EntityIndex::Key key) {
        const std::vector<std::size_t> found = map.Find(key, name);
        return found.empty() ? map.size() : found.front();
    };
    // Markers and splines are named by targetname as well, so one lookup serves the three bits.
    if (slot.names & (NameSpace::TargetName | NameSpace::AiMarker | NameSpace::Spline)) {
        const std::size_t entity = first(EntityIndex::Key::Targetname);
        if (entity < map.size())
            return entity;
    }
    if (slot.names & (NameSpace::AiName | NameSpace::AiNameAnyCase)) {
        const std::size_t entity = first(EntityIndex::Key::Ainame);
        if (entity < map.size())
            return entity;
    }
    if (slot.names & NameSpace::ScriptName)
        return first(EntityIndex::Key::Scriptname);
    return map.size();
}

// Headers that nothing names are no references.
void DropLoneHeaders(References& found) {
    if (std::none_of(found.references.begin(), found.references.end(),
                     [](const Reference& r) { return r.kind == Reference::Kind::Argument; }))
        found.references.clear();
}

} // namespace

Definition FindDefinition(PairModels pair, const EntityIndex* map, Dialect dialect, ScriptKind file,
                          std::size_t offset) {
    Definition definition;
    const ScriptModel& model = pair.Of(file);
    const Position position = PositionAt(model, dialect, offset);
    // Only a word of an action leads anywhere; header words, block names and blanks give the empty
    // definition.
    if (position.action == kNoWord || !position.OnWord())
        return definition;
    const ScriptAction& action = model.actions[position.action];
    BoundAction bound;
    if (!bound.Bind(model, action, dialect))
        return definition;
    // The slot the caret stands on; on the action's own word, its first slot
    // that names something.
    int slot = position.role == Position::Role::Argument ? position.slotIndex : -1;
    if (position.role == Position::Role::ActionName)
        for (std::size_t s = 0; s < bound.form->arguments.size() && slot < 0; ++s)
            if (bound.form->arguments[s].kind == ArgKind::Name)
                slot = int(s);
    // Still -1 when the caret is on an action's name whose form has no Name slot.
    if (slot < 0)
        return definition;
    // An event's name leads as its block's name does.
    int nameSlot = slot;
    int eventSlot = -1;
    // The name and the event are looked up as a pair, whichever of them the caret is on. In a form
    // of Name then TriggerEvent, slot 1 finds name slot 0 by going back, and slot 0 finds event
    // slot 1 by going forward, so both lead to the same place.
    if (bound.form->arguments[std::size_t(slot)].kind == ArgKind::TriggerEvent) {
        eventSlot = slot;
        nameSlot = -1;
        for (int s = slot - 1; s >= 0 && nameSlot < 0; --s)
            if (bound.form->arguments[std::size_t(s)].kind == ArgKind::Name)
                nameSlot = s;
    } else {
        for (std::size_t s = std::size_t(slot) + 1; s < bound.form->arguments.size(); ++s)
            if (bound.form->arguments[s].kind == ArgKind::TriggerEvent)
                eventSlot = int(s);
    }
    if (nameSlot < 0)
        return definition;
    const ArgSlot& nameArg = bound.form->arguments[std::size_t(nameSlot)];
    // Numbers, keywords, items and free text have no place to go to.
    if (nameArg.kind != ArgKind::Name && nameArg.kind != ArgKind::Block)
        return definition;
    const std::uint32_t nameWord = bound.WordOf(action, dialect, nameSlot);
    if (nameWord == kNoWord)
        return definition;
    const std::string_view name = model.Text(nameWord);
    if (name.empty())
        return definition;
    const std::uint32_t eventWord =
        eventSlot >= 0 ? bound.WordOf(action, dialect, eventSlot) : kNoWord;
    // Messages quote the word as the file writes it, while lookups use its Text.
    const std::string quotedName = Quote(model.Source(model.words[nameWord]));

    if (NamesBlocks(nameArg)) {
        // The event: in the first block of the name that has it, AI script first.
        if (eventWord != kNoWord)
            for (const ScriptModel* candidate : {&pair.ai, &pair.level}) {
                // Each script is asked for its own first block of the name, so an event missing
                // from the AI script's block can still be found in the level script's.
                const std::uint32_t block = FirstBlockNamed(*candidate, name);
                if (block == kNoWord)
                    continue;
                const std::uint32_t e = TriggerEventOf(*candidate, block, model.Text(eventWord));
                if (e != kNoWord) {
                    definition.outcome = Definition::Outcome::Event;
                    definition.place = PlaceOf(*candidate, candidate->events[e].firstHeaderWord);
                    return definition;
                }
            }
        // Reached when no event was asked for or none was found. The block is then the answer, and
        // in the second case the message below says which event it lacks.
        const NamedBlock found = FindNamedBlock(pair, model, nameArg, name);
        if (found.file != nullptr) {
            definition.outcome = Definition::Outcome::Block;
            definition.place = PlaceOf(
                *found.file, BlockNameWord(*found.file, found.file->blocks[found.block], name));
            if (eventWord != kNoWord)
                definition.message =
                    "Block " + quotedName + " has no event " +
                    Quote("trigger " + std::string(model.Source(model.words[eventWord])));
            return definition;
        }
    }
    // The map comes after the scripts, so an AI that has both a block and an entity leads to its
    // block. A Block slot never gets here with a result, as it names only blocks of the file.
    if (map != nullptr && nameArg.kind == ArgKind::Name) {
        const std::size_t entity = FindEntity(*map, nameArg, name);
        if (entity < map->size()) {
            definition.outcome = Definition::Outcome::MapEntity;
            definition.entity = entity;
            std::string where = "The map has " + Quote(name) + ": " +
                                std::string(map->Value(entity, EntityIndex::Key::Classname));
            if (const std::optional<EntityIndex::Point> origin = map->Origin(entity)) {
                const auto number = [](double value) {
                    // std::to_string writes six decimals, so the zeros at the end are cut and then
                    // a bare point: 12.500000 becomes 12.5, and 64.000000 becomes 64. and then 64.
                    std::string text = std::to_string(value);
                    text.erase(text.find_last_not_of('0') + 1);
                    if (!text.empty() && text.back() == '.')
                        text.pop_back();
                    return text;
                };
                where += " at (" + number(origin->x) + " " + number(origin->y) + " " +
                         number(origin->z) + ")";
            }
            where += ", line " + std::to_string(map->Line(entity)) + " of the map";
            definition.message = std::move(where);
            return definition;
        }
    }
    // The outcome is the same for a missing block and a missing entity; the message tells which it
    // was.
    definition.outcome = Definition::Outcome::MissingBlock;
    definition.message = NamesBlocks(nameArg)
                             ? "No block " + quotedName + " in the AI script or in the level script"
                             : "No entity " + quotedName + " in the pair's map";
    // Said only when the map was in fact searched for the name.
    if (NamesBlocks(nameArg) && map != nullptr && nameArg.kind == ArgKind::Name)
        definition.message += ", nor an entity of that name in the map";
    // Replaces the message above, since without a map nothing can be said about whether the entity
    // exists.
    if (!NamesBlocks(nameArg) && map == nullptr)
        definition.message = "No map goes with the pair: " + quotedName + " is a name of the map";
    return definition;
}

// Works in two steps: the caret's word settles what is sought (a block, an event of a block, or a
// name of the map), then both scripts are searched for it. The caret may be on the declaration or
// on a use; where both mean the same thing, both give the same list.
References FindReferences(PairModels pair, Dialect dialect, ScriptKind file, std::size_t offset) {
    References result;
    const ScriptModel& model = pair.Of(file);
    const Position position = PositionAt(model, dialect, offset);
    if (!position.OnWord())
        return result;
    // An event's block by every name of its header: a `trigger` of any of
    // them fires the event.
    std::vector<std::string_view> blockNames;
    const auto nameBlock = [&](const ScriptModel& in, const ScriptBlock& block) {
        for (const std::uint32_t word : NameWords(block))
            blockNames.push_back(in.Text(word));
    };
    // The name taken is the one under the caret, so in a header of several names only the uses of
    // that one are sought.
    if (position.role == Position::Role::BlockName) {
        result.what = References::What::Block;
        result.name = model.Text(position.word);
    } else if (position.role == Position::Role::EventHeader && position.index == 1 &&
               model.IsTriggerEvent(model.events[position.event]) &&
               model.blocks[position.block].name != kNoWord) {
        // Index 1 is the word after `trigger`; on the word `trigger` itself nothing is sought.
        result.what = References::What::Event;
        result.name = model.Text(position.word);
        result.block = model.Text(model.blocks[position.block].name);
        nameBlock(model, model.blocks[position.block]);
    } else if (position.role == Position::Role::Argument && position.slot != nullptr) {
        const ScriptAction& action = model.actions[position.action];
        BoundAction bound;
        if (!bound.Bind(model, action, dialect))
            return result;
        const ArgSlot& slot = *position.slot;
        const std::string_view word = model.Text(position.word);
        if (slot.kind == ArgKind::TriggerEvent) {
            // An event's name alone is not enough, since blocks may have events of the same name;
            // without the block's word there is nothing to search by.
            const std::uint32_t block = bound.BlockWordBefore(action, dialect, position.slotIndex);
            if (block == kNoWord)
                return result;
            result.what = References::What::Event;
            result.name = word;
            result.block = model.Text(block);
            blockNames.push_back(result.block);
            // The argument gives one name of the block, but its header may have more. The first
            // block of that name, AI script first, adds the others; if there is none, the
            // argument's own name is all that is compared.
            for (const ScriptModel* in : {&pair.ai, &pair.level})
                if (const std::uint32_t b = FirstBlockNamed(*in, result.block); b != kNoWord) {
                    nameBlock(*in, in->blocks[b]);
                    break;
                }
        } else if (slot.kind == ArgKind::Name || slot.kind == ArgKind::Block) {
            result.name = word;
            // A slot that could name a block is still treated as a name of the map when no block
            // has that name.
            result.what = NamesBlocks(slot) && FindNamedBlock(pair, model, slot, word).file
                              ? References::What::Block
                              : References::What::MapName;
        }
    }
    // An empty word names nothing, nor is an event of a block without a name
    // fired by anything.
    if (result.name.empty() || (result.what == References::What::Event && result.block.empty()))
        return References{};
    switch (result.what) {
    case References::What::Nothing:
        return result;
    case References::What::Block:
        // ReferencesTo lists headers as well, so a block that no argument names would come back
        // with only its own header; that is dropped.
        result.references = ReferencesTo(pair, dialect, result.name);
        DropLoneHeaders(result);
        return result;
    case References::What::Event:
    case References::What::MapName:
        break;
    }
    const bool event = result.what == References::What::Event;
    const auto ofTheBlock = [&](std::string_view name) {
        return std::any_of(blockNames.begin(), blockNames.end(),
                           [&](std::string_view other) { return NamesEqual(name, other); });
    };
    // One common name is enough. With a header naming both "guard" and "kessler", uses of the
    // event through either name are found, and so are the headers of other blocks that have one of
    // them.
    const auto sharesAName = [&](const ScriptModel& in, const ScriptBlock& block) {
        for (const std::uint32_t word : NameWords(block))
            if (ofTheBlock(in.Text(word)))
                return true;
        return false;
    };
    for (const ScriptModel* in : {&pair.ai, &pair.level}) {
        if (event)
            for (const ScriptBlock& block : in->blocks) {
                if (!sharesAName(*in, block))
                    continue;
                // The event's declarations are listed beside its uses, at the header's first word.
                for (const ScriptEvent& header : in->Events(block))
                    if (in->IsTriggerEvent(header) &&
                        NamesEqual(in->Text(header.firstHeaderWord + 1), result.name))
                        result.references.push_back(
                            {Reference::Kind::EventHeader, PlaceOf(*in, header.firstHeaderWord)});
            }
        ForEachNamingArgument(
            *in, dialect,
            [&](const ScriptAction& action, const BoundAction& bound, int slot,
                std::uint32_t word) {
                const ArgSlot& argument = bound.form->arguments[std::size_t(slot)];
                if (!NamesEqual(in->Text(word), result.name))
                    return;
                if (event) {
                    if (argument.kind != ArgKind::TriggerEvent)
                        return;
                    // The event's name fits, but it counts only if the name slot before it gives
                    // one of the block's names; otherwise it is another block's event.
                    const std::uint32_t block = bound.BlockWordBefore(action, dialect, slot);
                    if (block == kNoWord || !ofTheBlock(in->Text(block)))
                        return;
                } else if (argument.kind != ArgKind::Name) {
                    return;
                }
                result.references.push_back({Reference::Kind::Argument, PlaceOf(*in, word)});
            });
    }
    // Headers were gathered before arguments in each script, so only the sort mixes them into the
    // order of the file.
    std::stable_sort(result.references.begin(), result.references.end(),
                     [](const Reference& a, const Reference& b) {
                         if (a.place.file != b.place.file)
                             return a.place.file < b.place.file;
                         return a.place.offset < b.place.offset;
                     });
    DropLoneHeaders(result);
    return result;
}

// Takes a name and no caret, so it can be asked for any block. Headers and arguments of both
// scripts are compared by name alone: an argument counts even where FindDefinition would lead to
// another block of the same name.
std::vector<Reference> ReferencesTo(PairModels pair, Dialect dialect, std::string_view name) {
    std::vector<Reference> references;
    if (name.empty())
        return references;
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        // At most one reference per block, at the first word of its header that matches.
        for (const ScriptBlock& block : model->blocks)
            if (const std::uint32_t word = BlockNameWord(*model, block, name); word != kNoWord)
                references.push_back({Reference::Kind::BlockName, PlaceOf(*model, word)});
        ForEachNamingArgument(
            *model, dialect,
            [&](const ScriptAction&, const BoundAction& bound, int slot, std::uint32_t word) {
                const ArgSlot& argument = bound.form->arguments[std::size_t(slot)];
                // Slots that can only name something in the map are left out, even when the word
                // is the same.
                if (NamesBlocks(argument) && NamesEqual(model->Text(word), name))
                    references.push_back({Reference::Kind::Argument, PlaceOf(*model, word)});
            });
    }
    // Blocks and their events stand in file order already; a sort keeps the
    // promise whatever the reading did to mend a broken file.
    std::stable_sort(references.begin(), references.end(),
                     [](const Reference& a, const Reference& b) {
                         if (a.place.file != b.place.file)
                             return a.place.file < b.place.file;
                         return a.place.offset < b.place.offset;
                     });
    return references;
}

std::vector<Reference> ReferencesToMapName(PairModels pair, Dialect dialect, std::string_view name,
                                           std::uint8_t nameSpaces) {
    std::vector<Reference> references;
    if (name.empty())
        return references;
    for (const ScriptModel* model : {&pair.ai, &pair.level})
        ForEachNamingArgument(
            *model, dialect,
            [&](const ScriptAction&, const BoundAction& bound, int slot, std::uint32_t word) {
                const ArgSlot& argument = bound.form->arguments[std::size_t(slot)];
                // One shared bit is enough for a slot to count. Block headers and Block slots are
                // left out, as what is sought is a name of the map.
                if (argument.kind == ArgKind::Name && (argument.names & nameSpaces) != 0 &&
                    NamesEqual(model->Text(word), name))
                    references.push_back({Reference::Kind::Argument, PlaceOf(*model, word)});
            });
    std::stable_sort(references.begin(), references.end(),
                     [](const Reference& a, const Reference& b) {
                         if (a.place.file != b.place.file)
                             return a.place.file < b.place.file;
                         return a.place.offset < b.place.offset;
                     });
    return references;
}

// Gives callers outside the walk above without showing them BoundAction. A null `event` means all
// events of the model.
void VisitNamingArguments(const ScriptModel& model, Dialect dialect,
                          const std::function<void(const NamingArgument&)>& visit,
                          const ScriptEvent* event) {
    ForEachNamingArgument(
        model, dialect,
        [&](const ScriptAction& action, const BoundAction& bound, int slot, std::uint32_t word) {
            // The action's index is its distance from the start of model.actions, which holds
            // because the walk passes references into that list and not copies. The slot pointer
            // leads into the action's form, not into `bound`, which is bound anew for the next
            // action.
            visit({std::uint32_t(&action - model.actions.data()), word,
                   &bound.form->arguments[std::size_t(slot)]});
        },
        event);
}

} // namespace velmo
