/*
 * Gathers the completion entries for a caret: PositionAt tells what stands at the offset,
 * EntriesAt picks the source of names by that role, and an Entries object collects them while
 * dropping repeats. The order of adding matters twice over, since it is the order of the result
 * and since the first entry of a name keeps its detail. The map's names come through MapNameLists,
 * which builds a list per set of name bits on first request and keeps it with its hashes, so that
 * AddAll can merge it without hashing the list again. CompletesByItself asks PositionAt as well
 * but gathers nothing.
 */
#include "navigate/ContextEntries.h"

#include "language/Items.h"
#include "language/Vocabulary.h"
#include "navigate/Position.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace velmo {

namespace {

// Entries without repeats, as NamesEqual tells them apart: an open
// addressing table of the entries' indexes, found by NameHash, so that tens
// of thousands of the map's names go in without an allocation each.
class Entries {
public:
    // Linear probing: the walk starts at the name's hash and goes on until it meets an equal name
    // or a free slot. It ends because at least half of the table is kept free. A name equal to one
    // already held is dropped together with its detail.
    void Add(std::string_view name, std::string_view detail = {}) {
        if (name.empty())
            return;
        // The table is rebuilt when its count is not that of entries_, or when one more entry
        // would fill more than half of it: with 64 slots the 32nd entry still fits (2 * 32 = 64),
        // while the 33rd (66) makes it grow to 128.
        if (indexed_ != entries_.size() || 2 * (entries_.size() + 1) > table_.size())
            Grow();
        // The mask stands in for a modulo, which works only while the table's size is a power of
        // two.
        const std::size_t mask = table_.size() - 1;
        for (std::size_t slot = NameHash(name) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = table_[slot];
            if (held == 0) {
                table_[slot] = std::uint32_t(entries_.size() + 1);
                entries_.push_back({std::string(name), std::string(detail)});
                ++indexed_;
                return;
            }
            if (NamesEqual(entries_[held - 1].text, name))
                return;
        }
    }
    // The entries of a list without repeats of its own, after those here
    // (those equal to one here left out).
    void AddAll(const std::vector<ContextEntry>& list, const std::vector<std::uint64_t>& hashes) {
        // With nothing here yet, no name of the list can be a repeat, so it is copied whole
        // without a probe.
        if (entries_.empty()) {
            entries_ = list;
            return;
        }
        // Unlike in Add, no room for one more is asked for, since the loop below only reads the
        // table.
        if (indexed_ != entries_.size() || 2 * entries_.size() > table_.size())
            Grow();
        const std::size_t mask = table_.size() - 1;
        entries_.reserve(entries_.size() + list.size());
        for (std::size_t at = 0; at < list.size(); ++at) {
            bool seen = false;
            for (std::size_t slot = hashes[at] & mask; table_[slot] != 0 && !seen;
                 slot = (slot + 1) & mask)
                seen = NamesEqual(entries_[table_[slot] - 1].text, list[at].text);
            // What is added here stays out of the table, which leaves indexed_ behind
            // entries_.size(), so that the next Add rebuilds the table before it probes.
            if (!seen)
                entries_.push_back(list[at]);
        }
    }
    // Room for `count` entries in all, so that adding them indexes none twice.
    void Reserve(std::size_t count) {
        if (2 * (count + 1) > table_.size()) {
            entries_.reserve(count);
            // Rounded up to a power of two for the mask: a count of 100 needs 2 * 101 = 202 slots
            // and gets 256. The assignment wipes the slots that were filled before.
            table_.assign(std::max<std::size_t>(64, std::bit_ceil(2 * (count + 1))), 0);
            indexed_ = entries_.size() + 1; // stale: the next Add indexes them all
        }
    }
    std::vector<ContextEntry> Take() { return std::move(entries_); }

private:
    // Indexes every entry, in a table at least twice as big as they are.
    void Grow() {
        // Starting from the present size keeps what Reserve made and means the table never
        // shrinks.
        std::size_t size = std::max<std::size_t>(64, table_.size());
        while (size < 2 * (entries_.size() + 1))
            size *= 2;
        std::vector<std::uint32_t> table(size, 0);
        const std::size_t mask = table.size() - 1;
        for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
            std::size_t slot = NameHash(entries_[entry].text) & mask;
            // The entries differ from each other already, so the first free slot will do and no
            // names are compared.
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = std::uint32_t(entry + 1);
        }
        table_ = std::move(table);
        indexed_ = entries_.size();
        entries_.reserve(table_.size() / 2);
    }

    std::vector<std::uint32_t> table_; // entry + 1, or 0 for a free slot
    std::size_t indexed_ = 0;          // the entries the table holds, from the first
    std::vector<ContextEntry> entries_;
};

// Each name of a block's header becomes an entry of its own, so that a block can be completed by
// any of them.
void AddBlockNames(Entries& entries, const ScriptModel& model) {
    const std::string_view detail =
        model.kind == ScriptKind::Ai ? "block of the AI script" : "block of the level script";
    for (const ScriptBlock& block : model.blocks)
        for (const std::uint32_t word : NameWords(block))
            entries.Add(model.Text(word), detail);
}

// The map's values of `key`, each with its entity's classname beside it.
void AddMapNames(Entries& entries, const EntityIndex& map, EntityIndex::Key key,
                 std::string_view classname = {}) {
    for (std::size_t entity = 0; entity < map.size(); ++entity) {
        const std::string_view name = map.Value(entity, key);
        if (name.empty())
            continue;
        const std::string_view itsClass = map.Value(entity, EntityIndex::Key::Classname);
        // An empty classname lets through every entity that has a value for the key; otherwise the
        // entity must be of that class.
        if (classname.empty() || NamesEqual(itsClass, classname))
            entries.Add(name, itsClass);
    }
}

// The map's names for a slot of the kinds `names` (NameSpace bits).
void AddNames(Entries& entries, const EntityIndex& map, std::uint8_t names) {
    // The order of these tests is the order of the kinds in the list. A marker's name asked for
    // both as marker and as targetname stays at its first place, among the markers.
    if (names & NameSpace::AiMarker)
        AddMapNames(entries, map, EntityIndex::Key::Targetname, "ai_marker");
    if (names & NameSpace::Spline)
        AddMapNames(entries, map, EntityIndex::Key::Targetname, "info_train_spline_main");
    if (names & NameSpace::TargetName)
        AddMapNames(entries, map, EntityIndex::Key::Targetname);
    if (names & (NameSpace::AiName | NameSpace::AiNameAnyCase))
        AddMapNames(entries, map, EntityIndex::Key::Ainame);
    if (names & NameSpace::ScriptName)
        AddMapNames(entries, map, EntityIndex::Key::Scriptname);
}

// The `trigger NAME` events of the first block named `name`, in the AI
// script, else in the level script.
void AddTriggerEvents(Entries& entries, PairModels pair, std::string_view name) {
    // The loop does not stop at the first script that has the block: the events of the name's
    // first block in each are offered, the AI script's first.
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        const std::uint32_t block = FirstBlockNamed(*model, name);
        if (block == kNoWord)
            continue;
        const std::string detail = "event of " + std::string(name);
        // The word after `trigger` is the event's name, so it is read only once IsTriggerEvent has
        // said yes.
        for (const ScriptEvent& event : model->Events(model->blocks[block]))
            if (model->IsTriggerEvent(event))
                entries.Add(model->Text(event.firstHeaderWord + 1), detail);
    }
}

// The word the slot before `slot` (of kind Name) took on the action's line.
std::string_view NamedBefore(const ScriptModel& model, const Position& position) {
    const ScriptAction& action = model.actions[position.action];
    // Takes each slot before to fill one word, so slot s stands at firstWord + 1 + s: with
    // firstWord 10 and three words, slot 0 is word 11 and slot 2 would be 13, past the line. A
    // slot past the line is passed over for an earlier one of kind Name.
    for (int s = position.slotIndex - 1; s >= 0; --s)
        if (position.form->arguments[std::size_t(s)].kind == ArgKind::Name) {
            const std::uint32_t word = action.firstWord + 1 + std::uint32_t(s);
            if (word < action.firstWord + action.wordCount)
                return model.Text(word);
        }
    return {};
}

void AddSlot(Entries& entries, PairModels pair, const MapNameLists* map, Dialect dialect,
             const ScriptModel& model, const Position& position) {
    const ArgSlot& slot = *position.slot;
    switch (slot.kind) {
    case ArgKind::Name:
        // Block names go in before the map's, so a name that both have shows as a block and not
        // with its entity's classname.
        if (slot.names & (NameSpace::AiName | NameSpace::ScriptName)) {
            // The sum is an estimate and no limit: a header of several names adds more than one
            // entry, and the table then grows as usual.
            entries.Reserve(pair.ai.blocks.size() + pair.level.blocks.size() +
                            (map != nullptr ? map->Of(slot.names).size() : 0));
            AddBlockNames(entries, pair.ai);
            AddBlockNames(entries, pair.level);
        }
        if (map != nullptr)
            entries.AddAll(map->Of(slot.names), map->HashesOf(slot.names));
        break;
    case ArgKind::TriggerEvent:
        AddTriggerEvents(entries, pair, NamedBefore(model, position));
        break;
    case ArgKind::Block:
        AddBlockNames(entries, model);
        break;
    case ArgKind::Pickup:
    case ArgKind::Weapon:
        // A pickup slot takes every item of the dialect, a weapon slot only those with a weapon
        // tag. Both the classname and the pickup name are offered, and Add leaves out an empty
        // one.
        for (const Item* item : Items(dialect)) {
            if (slot.kind == ArgKind::Weapon && !item->HasWeaponTag())
                continue;
            entries.Add(item->classname, item->typeName);
            // A name of several words never reaches a whole-text lookup.
            if (item->pickup.find(' ') == std::string_view::npos)
                entries.Add(item->pickup, item->typeName);
        }
        break;
    default:
        break;
    }
    // This stands after the switch because a slot of another kind may take fixed words too; a
    // keyword slot reaches it through the default case.
    if (slot.words != nullptr)
        for (const Keyword& keyword : slot.words->words)
            if ((keyword.dialects & DialectBit(dialect)) != 0)
                entries.Add(keyword.word, "keyword");
}

std::vector<ContextEntry> EntriesAt(PairModels pair, const MapNameLists* map, Dialect dialect,
                                    ScriptKind file, std::size_t offset, bool pastWord) {
    const ScriptModel& model = pair.Of(file);
    const Position position = PositionAt(model, dialect, offset, pastWord);
    Entries entries;
    if (position.inComment)
        return {};
    switch (position.role) {
    case Position::Role::Argument:
        if (position.slot != nullptr)
            AddSlot(entries, pair, map, dialect, model, position);
        break;
    case Position::Role::ActionName:
        for (const ActionInfo* action : Actions(file, dialect))
            entries.Add(action->name, action->summary);
        break;
    case Position::Role::EventHeader:
        // Only the header's first word is the event's name; nothing is offered for the words after
        // it.
        if (position.index == 0)
            for (const EventInfo* event : Events(file, dialect))
                entries.Add(event->name, event->summary);
        break;
    case Position::Role::BlockName:
        if (map != nullptr) {
            const std::uint8_t names =
                file == ScriptKind::Ai ? NameSpace::AiNameAnyCase : NameSpace::ScriptName;
            entries.AddAll(map->Of(names), map->HashesOf(names));
        }
        break;
    case Position::Role::Attribute:
        if (position.index == 0)
            for (const Keyword& attribute : AttributeNames().words)
                entries.Add(attribute.word, "attribute");
        break;
    case Position::Role::None:
        break;
    }
    return entries.Take();
}

} // namespace

MapNameLists::MapNameLists(const EntityIndex& map) : map_(map) {}

// Lists are kept by the exact bits, so two sets of bits that overlap get a list each. A new list
// may move the others in memory, so a returned reference holds only until a list for other bits is
// made. The method is const but appends to lists_, so threads that share the object need a lock
// around it.
const MapNameLists::List& MapNameLists::ListOf(std::uint8_t names) const {
    for (const List& list : lists_)
        if (list.names == names)
            return list;
    Entries entries;
    AddNames(entries, map_, names);
    List list{names, entries.Take(), {}};
    // The hashes must stay in step with the entries, because AddAll reads both with one index.
    list.hashes.reserve(list.entries.size());
    for (const ContextEntry& entry : list.entries)
        list.hashes.push_back(NameHash(entry.text));
    lists_.push_back(std::move(list));
    return lists_.back();
}

const std::vector<ContextEntry>& MapNameLists::Of(std::uint8_t names) const {
    return ListOf(names).entries;
}

const std::vector<std::uint64_t>& MapNameLists::HashesOf(std::uint8_t names) const {
    return ListOf(names).hashes;
}

std::vector<ContextEntry> ContextEntries(PairModels pair, const EntityIndex* map, Dialect dialect,
                                         ScriptKind file, std::size_t offset, bool pastWord) {
    if (map == nullptr)
        return EntriesAt(pair, nullptr, dialect, file, offset, pastWord);
    // These lists live for one call only, so each call reads the map anew; a caller with many
    // requests for one map keeps a MapNameLists and uses the other overload.
    const MapNameLists names(*map);
    return EntriesAt(pair, &names, dialect, file, offset, pastWord);
}

std::vector<ContextEntry> ContextEntries(PairModels pair, const MapNameLists& map, Dialect dialect,
                                         ScriptKind file, std::size_t offset, bool pastWord) {
    return EntriesAt(pair, &map, dialect, file, offset, pastWord);
}

bool CompletesByItself(const ScriptModel& model, Dialect dialect, std::size_t offset,
                       bool pastWord) {
    const Position position = PositionAt(model, dialect, offset, pastWord);
    // On a word the user is already typing or editing, so the list opens only between words.
    if (position.inComment || position.OnWord() || position.role != Position::Role::Argument ||
        position.slot == nullptr)
        return false;
    switch (position.slot->kind) {
    case ArgKind::Name:
    case ArgKind::TriggerEvent:
    case ArgKind::Block:
    case ArgKind::Pickup:
    case ArgKind::Weapon:
    case ArgKind::Keyword:
        return true;
    default:
        return false;
    }
}

} // namespace velmo
