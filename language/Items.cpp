/*
 * Answers item questions from tables in the shared store. A name gives an index in its dialect's
 * table, that index leads to a record of matches, and the rule only chooses among them. In the
 * per-dialect arrays entry 0 is Original and entry 1 Extended.
 */
#include "language/Items.h"

#include "language/Store.h"

namespace velmo {

using language_store::TheStore;

std::span<const Item* const> Items(Dialect dialect) {
    return TheStore().itemsOf[dialect == Dialect::Original ? 0 : 1];
}

std::span<const Item> AllItems() {
    return TheStore().items;
}

const Item* FindItem(Dialect dialect, std::string_view name, ItemRule rule) {
    const auto& store = TheStore();
    const int d = dialect == Dialect::Original ? 0 : 1;
    if (name.empty())
        return nullptr;
    const int index = store.itemTable[d].Find(name);
    if (index < 0)
        return nullptr;
    const language_store::ItemMatches& m = store.itemMatches[d][index];
    switch (rule) {
    case ItemRule::FirstMatch:
        return m.first;
    case ItemRule::LastMatch:
        return m.last;
    case ItemRule::ClassnameFirst:
        return m.firstClassname ? m.firstClassname : m.lastPickup;
    }
    return nullptr;
}

WeaponLookup LookUpWeapon(Dialect dialect, std::string_view name, ItemRule rule) {
    // A name that finds nothing leaves the defaults, so both flags are false whenever `item` is
    // null.
    WeaponLookup lookup;
    lookup.item = FindItem(dialect, name, rule);
    if (lookup.item) {
        lookup.tagged = lookup.item->HasTag();
        lookup.weapon = lookup.item->HasWeaponTag();
    }
    return lookup;
}

} // namespace velmo
