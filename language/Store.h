#pragma once

// Inside the language library: the vocabulary as read from the embedded
// tables, and the name tables its lookups use. Callers use Vocabulary.h,
// Items.h and the other headers instead.

#include "language/Items.h"
#include "language/Names.h"
#include "language/Vocabulary.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::language_store {

// An open-addressing table from names (compared by NamesEqual) to indices.
class NameTable {
public:
    void Build(std::span<const std::string_view> keys);
    // The index of the key equal to `name`, or -1. No allocation.
    int Find(std::string_view name) const;

private:
    std::vector<std::int32_t> slots_; // index into keys_, or -1
    std::vector<std::string_view> keys_;
    std::vector<std::uint64_t> hashes_; // NameHash of each key
    std::uint64_t mask_ = 0;
};

// For each name of a dialect's item list: the items it matches.
struct ItemMatches {
    const Item* first = nullptr;
    const Item* last = nullptr;
    const Item* firstClassname = nullptr;
    const Item* lastPickup = nullptr;
};

struct AnimCondition {
    std::string_view condition;
    AnimConditionValues values;
};

struct Store {
    std::vector<Keyword> keywords;
    std::vector<WordList> lists; // named ones first, then the slots' own
    std::size_t namedLists = 0;
    std::vector<ArgSlot> argSlots;
    std::vector<ActionForm> forms;
    std::vector<Predicate> predicates;
    std::vector<StopCondition> conditions;
    std::vector<ActionInfo> actions; // kind by kind, in table order
    std::vector<EventInfo> events;
    std::vector<Item> items;
    std::deque<std::string> texts; // cells that needed decoding

    // By kind (Ai, Level) and dialect (Original, Extended): index kind * 2 + dialect.
    std::array<std::vector<const ActionInfo*>, 4> actionsOf;
    std::array<std::vector<std::string_view>, 4> actionNamesOf;
    std::array<std::vector<const EventInfo*>, 4> eventsOf;
    std::array<std::vector<std::string_view>, 4> eventNamesOf;
    std::array<NameTable, 2> actionTable; // per kind, over both dialects
    std::array<std::vector<const ActionInfo*>, 2> actionByIndex;
    std::array<NameTable, 2> eventTable;
    std::array<std::vector<const EventInfo*>, 2> eventByIndex;
    NameTable listTable;

    std::array<std::vector<const Item*>, 2> itemsOf; // per dialect
    std::array<NameTable, 2> itemTable;
    std::array<std::vector<ItemMatches>, 2> itemMatches;

    std::vector<AnimCondition> animConditions;
    const WordList* attributes = nullptr;
    const WordList* states = nullptr;
};

// The vocabulary, read from the embedded tables on first use (thread-safe).
// A fault in the tables throws std::runtime_error naming the file and line.
const Store& TheStore();

// Reads the tables' texts; exposed for the tests of faulty tables.
void ReadStore(Store& store, std::string_view keywords, std::string_view items,
               std::string_view actions, std::string_view conditions, std::string_view events);

constexpr int KindDialect(ScriptKind kind, Dialect dialect) {
    return (kind == ScriptKind::Ai ? 0 : 2) + (dialect == Dialect::Original ? 0 : 1);
}

} // namespace velmo::language_store
