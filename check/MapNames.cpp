/*
 * Collects the names of a map's entities into one hash table and answers lookups on it. The
 * constructor runs Add once per dialect over the map and once per companion file, and Add passes
 * the names of each entity to AddName. AddName keeps one entry per name regardless of letter case,
 * with separate name space bits for each dialect, and chains the exact spellings of ainames to it.
 * Lookups go through Find, except that a prefix lookup walks the entries. Text is referred to by
 * offset into text_, so that it can grow while names are added.
 */
#include "check/MapNames.h"

#include "language/Arguments.h"
#include "language/Limits.h"
#include "language/Vocabulary.h"
#include "scan/EntityIndex.h"

namespace velmo {

namespace {

constexpr std::string_view kMarkerClass = "ai_marker";
constexpr std::string_view kSplineClass = "info_train_spline_main";

// Picks the element of Entry::spaces and entities_. EntityCount in the header repeats this
// mapping, so the two must agree.
int DialectIndex(Dialect dialect) {
    return dialect == Dialect::Original ? 0 : 1;
}

bool StartsWith(std::string_view name, std::string_view prefix, bool exact) {
    if (name.size() < prefix.size())
        return false;
    return exact ? name.starts_with(prefix) : NamesEqual(name.substr(0, prefix.size()), prefix);
}

} // namespace

bool NotInSinglePlayer(const EntityIndex& index, std::size_t entity) {
    // The game reads the key as a number: any but 0 keeps the entity out.
    const std::string_view value = index.Value(entity, kNotSingleKey);
    return !value.empty() && GameInteger(value) != 0;
}

MapNames::MapNames(const EntityIndex& map, std::span<const EntityIndex> companions) {
    std::size_t entities = map.size();
    for (const EntityIndex& companion : companions)
        entities += companion.size();
    // Kept a power of two, so that `hash & mask` can stand for a modulo. With 100 entities the
    // count goes 64, 128, 256. An entity can give several names, so AddName may still have to grow
    // the table.
    std::size_t buckets = 64;
    while (buckets < entities * 2)
        buckets *= 2;
    buckets_.assign(buckets, Bucket());
    entries_.reserve(entities);
    hashes_.reserve(entities);
    Add(Dialect::Original, map);
    Add(Dialect::Extended, map);
    for (const EntityIndex& companion : companions)
        Add(Dialect::Extended, companion);
}

void MapNames::Add(Dialect dialect, const EntityIndex& index) {
    using Key = EntityIndex::Key;
    for (std::size_t e = 0; e < index.size(); ++e) {
        const std::string_view classname = index.Value(e, Key::Classname);
        const std::string_view targetname = index.Value(e, Key::Targetname);
        // Splines are found through the spline list, which keeps them
        // although the entity removes itself.
        if (dialect == Dialect::Extended && NamesEqual(classname, kSplineClass) &&
            !targetname.empty())
            AddName(dialect, NameSpace::Spline, targetname);
        if (IsRemovedAtSpawn(dialect, classname) || NotInSinglePlayer(index, e))
            continue;
        // Counted even if the entity has none of the names below.
        ++entities_[DialectIndex(dialect)];
        if (const std::string_view ainame = index.Value(e, Key::Ainame); !ainame.empty())
            AddName(dialect, NameSpace::AiNameAnyCase, ainame);
        if (!targetname.empty())
            AddName(dialect,
                    NameSpace::TargetName |
                        (NamesEqual(classname, kMarkerClass) ? NameSpace::AiMarker : 0),
                    targetname);
        if (const std::string_view scriptname = index.Value(e, Key::Scriptname);
            !scriptname.empty())
            AddName(dialect, NameSpace::ScriptName, scriptname);
    }
}

const MapNames::Entry* MapNames::Find(std::string_view name) const {
    // A default-constructed MapNames has no buckets, and the mask below would wrap around.
    if (buckets_.empty())
        return nullptr;
    const std::uint64_t hash = NameHash(name);
    const std::uint32_t tag = std::uint32_t(hash >> 32);
    const std::size_t mask = buckets_.size() - 1;
    // Ends at a match or at a free bucket. AddName keeps at least half of the buckets free,
    // without which a missing name would loop forever.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Bucket bucket = buckets_[at];
        if (bucket.entry == 0)
            return nullptr;
        // The tag is the upper half of the hash, while the place comes from its low bits. It
        // spares reading the text of most other names, but equal tags still need the comparison
        // below.
        if (bucket.tag != tag)
            continue;
        const Entry& entry = entries_[bucket.entry - 1];
        if (NamesEqual(View(entry.offset, entry.length), name))
            return &entry;
    }
}

// Takes the first free bucket from the hash's place on. The caller makes sure that the name is not
// in the table yet and that a bucket is free. Entry 0 is stored as 1, since 0 marks a free bucket.
void MapNames::Place(std::uint64_t hash, std::uint32_t entry) {
    const std::size_t mask = buckets_.size() - 1;
    std::size_t at = hash & mask;
    while (buckets_[at].entry != 0)
        at = (at + 1) & mask;
    buckets_[at] = {std::uint32_t(hash >> 32), entry + 1};
}

// Buckets hold only half of each hash, so every entry is placed again from hashes_. Nothing in
// entries_ changes, and entry numbers stay valid.
void MapNames::Grow() {
    buckets_.assign(buckets_.size() * 2, Bucket());
    for (std::uint32_t e = 0; e < entries_.size(); ++e)
        Place(hashes_[e], e);
}

void MapNames::AddName(Dialect dialect, std::uint8_t space, std::string_view name) {
    if (buckets_.empty())
        buckets_.assign(64, Bucket());
    Entry* found = const_cast<Entry*>(Find(name));
    if (found == nullptr) {
        // Counts the name about to be added: with 64 buckets, the 33rd name gives 66 > 64 and
        // doubles them. This has to come before the entry is pushed, or Grow would place it and
        // Place below would do so again.
        if ((entries_.size() + 1) * 2 > buckets_.size())
            Grow();
        Entry entry;
        entry.offset = std::uint32_t(text_.size());
        entry.length = std::uint32_t(name.size());
        text_ += name;
        entries_.push_back(entry);
        hashes_.push_back(NameHash(name));
        Place(hashes_.back(), std::uint32_t(entries_.size() - 1));
        found = &entries_.back();
    }
    // One entry gathers the bits of all uses of a name, so a targetname and a scriptname that
    // differ only in case share it.
    found->spaces[DialectIndex(dialect)] |= space;
    if (!(space & NameSpace::AiNameAnyCase))
        return;
    // The ainame as written, for the lookups in exact case.
    std::uint32_t* link = &found->spelling;
    // `link` ends at the field that holds kNone: the entry's own `spelling` or the `next` of the
    // last one in the chain.
    while (*link != kNone) {
        Spelling& spelling = spellings_[*link];
        if (View(spelling.offset, spelling.length) == name) {
            spelling.dialects |= DialectBit(dialect);
            return;
        }
        link = &spelling.next;
    }
    Spelling spelling;
    spelling.offset = std::uint32_t(text_.size());
    spelling.length = std::uint32_t(name.size());
    spelling.dialects = DialectBit(dialect);
    text_ += name;
    *link = std::uint32_t(spellings_.size());
    // Pushed only after `*link` is written, because `link` may point into spellings_, which this
    // can move.
    spellings_.push_back(spelling);
}

bool MapNames::Knows(Dialect dialect, std::uint8_t spaces, std::string_view name,
                     bool prefix) const {
    const int d = DialectIndex(dialect);
    // No entry carries the AiName bit: AddName records ainames under AiNameAnyCase, and exact case
    // is decided by the spelling chain. For a map with the ainame `Guard`, `guard` is known under
    // AiNameAnyCase but not under AiName.
    const std::uint8_t anyCase = spaces & ~NameSpace::AiName;
    const bool exact = spaces & NameSpace::AiName;
    const auto exactSpelling = [&](const Entry& slot, bool starts) {
        for (std::uint32_t s = slot.spelling; s != kNone; s = spellings_[s].next) {
            const std::string_view spelling = View(spellings_[s].offset, spellings_[s].length);
            if ((spellings_[s].dialects & DialectBit(dialect)) &&
                (starts ? StartsWith(spelling, name, true) : spelling == name))
                return true;
        }
        return false;
    };
    // A hash cannot find a prefix, so all entries are tried. For any case the entry's first
    // spelling is enough; for exact case each spelling in its chain has to be tried.
    if (prefix) {
        for (const Entry& slot : entries_) {
            if ((slot.spaces[d] & anyCase) &&
                StartsWith(View(slot.offset, slot.length), name, false))
                return true;
            if (exact && (slot.spaces[d] & NameSpace::AiNameAnyCase) && exactSpelling(slot, true))
                return true;
        }
        return false;
    }
    const Entry* slot = Find(name);
    if (slot == nullptr)
        return false;
    if (slot->spaces[d] & anyCase)
        return true;
    return exact && (slot->spaces[d] & NameSpace::AiNameAnyCase) && exactSpelling(*slot, false);
}

// Gives the first differing spelling of the dialect, even if the map also has `name` exactly as
// written. The view points into text_ and lives no longer than this object's text.
std::string_view MapNames::AiNameInOtherCase(Dialect dialect, std::string_view name) const {
    const Entry* slot = Find(name);
    if (slot == nullptr || !(slot->spaces[DialectIndex(dialect)] & NameSpace::AiNameAnyCase))
        return {};
    for (std::uint32_t s = slot->spelling; s != kNone; s = spellings_[s].next) {
        const std::string_view spelling = View(spellings_[s].offset, spellings_[s].length);
        if ((spellings_[s].dialects & DialectBit(dialect)) && spelling != name)
            return spelling;
    }
    return {};
}

// The player's block is answered before the table is asked, so it holds for an empty table too.
bool MapNames::ReadsBlock(Dialect dialect, ScriptKind file, std::string_view name) const {
    if (NamesEqual(name, kPlayerName))
        return true;
    const Entry* slot = Find(name);
    if (slot == nullptr)
        return false;
    return slot->spaces[DialectIndex(dialect)] &
           (file == ScriptKind::Ai ? NameSpace::AiNameAnyCase : NameSpace::ScriptName);
}

} // namespace velmo
