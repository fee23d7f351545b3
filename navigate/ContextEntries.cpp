#include "navigate/ContextEntries.h"

#include "language/Items.h"
#include "language/Vocabulary.h"
#include "navigate/Position.h"
#include "scan/EntityIndex.h"

#include <unordered_set>

namespace velmo {

namespace {

// Entries without repeats, as NamesEqual tells them apart.
class Entries {
public:
    void Add(std::string_view name, std::string_view detail = {}) {
        if (name.empty())
            return;
        std::string folded(name);
        for (char& c : folded)
            c = FoldNameByte(c);
        if (seen_.insert(std::move(folded)).second)
            entries_.push_back({std::string(name), std::string(detail)});
    }
    std::vector<ContextEntry> Take() { return std::move(entries_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<ContextEntry> entries_;
};

void AddBlockNames(Entries& entries, const ScriptModel& model) {
    const std::string_view detail =
        model.kind == ScriptKind::Ai ? "block of the AI script" : "block of the level script";
    for (const ScriptBlock& block : model.blocks)
        if (block.name != kNoWord)
            entries.Add(model.Text(block.name), detail);
}

// The map's values of `key`, each with its entity's classname beside it.
void AddMapNames(Entries& entries, const EntityIndex& map, EntityIndex::Key key,
                 std::string_view classname = {}) {
    for (std::size_t entity = 0; entity < map.size(); ++entity) {
        const std::string_view name = map.Value(entity, key);
        if (name.empty())
            continue;
        const std::string_view itsClass = map.Value(entity, EntityIndex::Key::Classname);
        if (classname.empty() || NamesEqual(itsClass, classname))
            entries.Add(name, itsClass);
    }
}

// The map's names for a slot of the kinds `names` (NameSpace bits).
void AddNames(Entries& entries, const EntityIndex& map, std::uint8_t names) {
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
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        const std::uint32_t block = FirstBlockNamed(*model, name);
        if (block == kNoWord)
            continue;
        const std::string detail = "event of " + std::string(name);
        for (const ScriptEvent& event : model->Events(model->blocks[block]))
            if (model->IsTriggerEvent(event))
                entries.Add(model->Text(event.firstHeaderWord + 1), detail);
    }
}

// The word the slot before `slot` (of kind Name) took on the action's line.
std::string_view NamedBefore(const ScriptModel& model, const Position& position) {
    const ScriptAction& action = model.actions[position.action];
    for (int s = position.slotIndex - 1; s >= 0; --s)
        if (position.form->arguments[std::size_t(s)].kind == ArgKind::Name) {
            const std::uint32_t word = action.firstWord + 1 + std::uint32_t(s);
            if (word < action.firstWord + action.wordCount)
                return model.Text(word);
        }
    return {};
}

void AddSlot(Entries& entries, PairModels pair, const EntityIndex* map, Dialect dialect,
             const ScriptModel& model, const Position& position) {
    const ArgSlot& slot = *position.slot;
    switch (slot.kind) {
    case ArgKind::Name:
        if (slot.names & (NameSpace::AiName | NameSpace::ScriptName)) {
            AddBlockNames(entries, pair.ai);
            AddBlockNames(entries, pair.level);
        }
        if (map != nullptr)
            AddNames(entries, *map, slot.names);
        break;
    case ArgKind::TriggerEvent:
        AddTriggerEvents(entries, pair, NamedBefore(model, position));
        break;
    case ArgKind::Block:
        AddBlockNames(entries, model);
        break;
    case ArgKind::Pickup:
    case ArgKind::Weapon:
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
    if (slot.words != nullptr)
        for (const Keyword& keyword : slot.words->words)
            if ((keyword.dialects & DialectBit(dialect)) != 0)
                entries.Add(keyword.word, "keyword");
}

} // namespace

std::vector<ContextEntry> ContextEntries(PairModels pair, const EntityIndex* map, Dialect dialect,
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
        if (position.index == 0)
            for (const EventInfo* event : Events(file, dialect))
                entries.Add(event->name, event->summary);
        break;
    case Position::Role::BlockName:
        if (map != nullptr)
            AddMapNames(entries, *map,
                        file == ScriptKind::Ai ? EntityIndex::Key::Ainame
                                               : EntityIndex::Key::Scriptname);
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

bool CompletesByItself(const ScriptModel& model, Dialect dialect, std::size_t offset,
                       bool pastWord) {
    const Position position = PositionAt(model, dialect, offset, pastWord);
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
