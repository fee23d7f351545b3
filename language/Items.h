#pragma once

// The game's item list in both dialects (language/data/items.tsv) and the
// lookups the give and take actions make in it. Every lookup scans the
// whole list (all types, not only weapons) and compares the name ignoring
// case with both the classname and the pickup name; the item's tag is the
// weapon number (none is 0: "unknown weapon").

#include "language/Vocabulary.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace velmo {

struct Item {
    std::string_view classname;
    std::string_view pickup;   // may be empty (then it matches nothing) or hold spaces
    std::uint16_t type = 0;    // one ItemType bit
    std::string_view typeName; // "weapon", "ammo", ...
    std::uint8_t dialects = kBothDialects;
    std::string_view tag; // "WP_LUGER", "PW_QUAD", ... or "none"

    bool In(Dialect dialect) const { return (dialects & DialectBit(dialect)) != 0; }
    bool HasTag() const { return tag != "none"; }
    bool HasWeaponTag() const { return tag.starts_with("WP_"); }
};

// The items of a dialect in the order of its list.
std::span<const Item* const> Items(Dialect dialect);
// All rows of items.tsv (both dialects).
std::span<const Item> AllItems();

// The item `name` finds in `dialect` by `rule`, or null. No allocation.
//   FirstMatch     selectweapon, suggestweapon, takeweapon, setammo, setclip, dropitem
//   LastMatch      givearmor, giveinventory, giveammo, givehealth, giveperk
//   ClassnameFirst giveweapon, giveweaponfull: a classname match stops the
//                  scan; otherwise the last pickup-name match wins
// (dropitem tries each item's pickup name before its classname, which finds
// the same item as FirstMatch.)
const Item* FindItem(Dialect dialect, std::string_view name, ItemRule rule);

// What a weapon slot's name gives, for a checker's question "which item
// does `giveweapon X` give, and is it a weapon?".
struct WeaponLookup {
    const Item* item = nullptr; // null: no item has that name (unknown-item)
    bool weapon = false;        // the item's tag is a weapon's
    bool tagged = false;        // the item has a tag at all (otherwise: not-a-weapon)
};
WeaponLookup LookUpWeapon(Dialect dialect, std::string_view name, ItemRule rule);

} // namespace velmo
