/*
 * Connects the words of a script pair with the entities of a map, in both directions, by comparing
 * names. The role of a word decides which name spaces (a set of bits) it is searched in;
 * EntityNamed does that search, and EntityAt and RouteAt build on it. LinkOfEntity goes the other
 * way, from an entity to its block or to the lines that name it. The functions for problems and
 * side lists group names by NameHash, so that repeated names cost one lookup and give one row.
 * State outlives a call only in ProblemMissingNames, which needs its Add calls first, then Finish,
 * then Besides.
 */
#include "maplink/MapLinks.h"

#include "check/MapNames.h"
#include "check/Words.h"
#include "geometry/MapScene.h"
#include "language/Names.h"
#include "language/Vocabulary.h"
#include "navigate/Position.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace velmo {

namespace {

using Key = EntityIndex::Key;

constexpr std::uint8_t kAiNames = NameSpace::AiName | NameSpace::AiNameAnyCase;
constexpr std::uint8_t kTargetNames =
    NameSpace::TargetName | NameSpace::AiMarker | NameSpace::Spline;

bool StartsWithName(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && NamesEqual(text.substr(0, start.size()), start);
}

// Whether entity `entity` has a targetname of the kind the name spaces ask.
bool TargetFits(const EntityIndex& map, std::size_t entity, std::uint8_t nameSpaces) {
    // Any entity's targetname will do once this bit is set, even if the narrower bits are set
    // beside it.
    if (nameSpaces & NameSpace::TargetName)
        return true;
    const std::string_view classname = map.Value(entity, Key::Classname);
    // With both narrower bits set, either class fits.
    return ((nameSpaces & NameSpace::AiMarker) && NamesEqual(classname, "ai_marker")) ||
           ((nameSpaces & NameSpace::Spline) && NamesEqual(classname, "info_train_spline_main"));
}

// Scans the entities in map order, so the lowest index wins. Every text starts with an empty
// prefix, so callers must not pass one; EntityNamed returns before that. `nameSpaces` matters for
// targetnames alone.
std::optional<std::size_t> FirstByPrefix(const EntityIndex& map, Key key, std::string_view prefix,
                                         std::uint8_t nameSpaces) {
    for (std::size_t e = 0; e < map.size(); ++e)
        if (StartsWithName(map.Value(e, key), prefix) &&
            (key != Key::Targetname || TargetFits(map, e, nameSpaces)))
            return e;
    return std::nullopt;
}

// A name written with a trailing `*` where the slot takes one: its prefix.
bool IsPrefix(const ArgSlot& slot, std::string_view word) {
    // A lone `*` is an ordinary word here, so taking the star off a prefix leaves at least one
    // character.
    return slot.Has(SlotOption::Star) && word.size() > 1 && word.back() == '*';
}

// Words that name the player or the calling character rather than an entity.
bool NamesNoEntity(const ArgSlot& slot, std::string_view word) {
    // "player" must match as a whole, but for "self" the start is enough: "self_2" counts too.
    return (slot.Has(SlotOption::Player) && NamesEqual(word, "player")) ||
           (slot.Has(SlotOption::Self) && StartsWithName(word, "self"));
}

// The name spaces of a block's name in its file.
std::uint8_t BlockNameSpaces(ScriptKind file) {
    return file == ScriptKind::Ai ? kAiNames : NameSpace::ScriptName;
}

// Orders by file and then by offset. Which script comes first follows from the order of
// ScriptKind's enumerators.
bool PlaceBefore(const ScriptPlace& a, const ScriptPlace& b) {
    if (a.file != b.file)
        return a.file < b.file;
    return a.offset < b.offset;
}

// The codes of problems that say the map lacks the problem's last name,
// with the name spaces they searched.
std::optional<std::uint8_t> MissingNameCode(std::string_view code) {
    static constexpr std::pair<std::string_view, std::uint8_t> kCodes[] = {
        {"unknown-ainame", NameSpace::AiName},
        {"unknown-targetname", NameSpace::TargetName},
        {"unknown-marker", NameSpace::AiMarker},
        {"unknown-spline", NameSpace::Spline},
        {"unknown-name", 0},
    };
    // The 0 of "unknown-name" is a value of its own, not the absence of one: callers must test
    // whether the optional holds something, never whether the bits are nonzero.
    for (const auto& [name, spaces] : kCodes)
        if (code == name)
            return spaces;
    return std::nullopt;
}

// The name spaces a problem says the map lacks its last name in, for the
// problems that say so.
std::optional<std::uint8_t> MissingSpacesOf(const ScriptProblem& problem) {
    // This check is what lets callers use names.back() once they have got a value from here.
    if (problem.names.empty() || problem.names.back().empty())
        return std::nullopt;
    return MissingNameCode(problem.Code());
}

// Call this only for a problem that MissingSpacesOf accepted, since it reads the last name
// unchecked. The row counts as one use, however many later problems repeat the name.
MissingName MissingOfProblem(const ScriptProblem& problem, std::uint8_t nameSpaces) {
    return {problem.names.back(),
            nameSpaces,
            false,
            {problem.file, std::uint32_t(problem.offset), std::uint32_t(problem.length),
             problem.line, problem.column},
            1};
}

} // namespace

// Tries targetnames, then ainames, then scriptnames, and stops at the first hit. With several name
// spaces asked, an entity late in the map that matches by targetname therefore wins over an
// earlier one that matches by ainame.
std::optional<std::size_t> EntityNamed(const EntityIndex& map, std::uint8_t nameSpaces,
                                       std::string_view name, bool prefix) {
    if (name.empty())
        return std::nullopt;
    if (nameSpaces & kTargetNames) {
        if (prefix) {
            if (const auto found = FirstByPrefix(map, Key::Targetname, name, nameSpaces))
                return found;
        } else if (map.Has(Key::Targetname, name)) {
            // The first entity of this name may be of the wrong class for an ai_marker or spline
            // search, so all that share the name are tried.
            for (const std::size_t e : map.Find(Key::Targetname, name))
                if (TargetFits(map, e, nameSpaces))
                    return e;
        }
    }
    if (nameSpaces & kAiNames) {
        if (prefix) {
            if (const auto found = FirstByPrefix(map, Key::Ainame, name, nameSpaces))
                return found;
        } else if (map.Has(Key::Ainame, name)) {
            const std::vector<std::size_t> found = map.Find(Key::Ainame, name);
            // For "Bob", an entity written "Bob" wins over an earlier "bob"; without one of the
            // same case, the first match is taken.
            for (const std::size_t e : found)
                if (map.Value(e, Key::Ainame) == name)
                    return e;
            return found.front();
        }
    }
    if (nameSpaces & NameSpace::ScriptName) {
        if (prefix)
            return FirstByPrefix(map, Key::Scriptname, name, nameSpaces);
        if (map.Has(Key::Scriptname, name))
            return map.Find(Key::Scriptname, name).front();
    }
    return std::nullopt;
}

std::optional<std::size_t> EntityAt(const ScriptModel& model, Dialect dialect,
                                    const EntityIndex& map, std::size_t offset) {
    const Position position = PositionAt(model, dialect, offset);
    // The position has a word to read only past this check.
    if (!position.OnWord())
        return std::nullopt;
    const std::string_view word = model.Text(position.word);
    switch (position.role) {
    case Position::Role::BlockName:
        return EntityNamed(map, BlockNameSpaces(model.kind), word);
    case Position::Role::Argument: {
        const ArgSlot* slot = position.slot;
        if (slot == nullptr)
            return std::nullopt;
        // A block argument names a block of the same script, so it is looked up like that block's
        // own header name.
        if (slot->kind == ArgKind::Block)
            return EntityNamed(map, BlockNameSpaces(model.kind), word);
        if (slot->kind != ArgKind::Name || NamesNoEntity(*slot, word))
            return std::nullopt;
        // The star is no part of the name: "guard*" searches for "guard" as a prefix.
        const bool prefix = IsPrefix(*slot, word);
        return EntityNamed(map, slot->names, prefix ? word.substr(0, word.size() - 1) : word,
                           prefix);
    }
    case Position::Role::EventHeader: {
        // Word 0 of the header is the event's own name; the words after it can name characters.
        if (position.index == 0 || position.event == kNoWord)
            return std::nullopt;
        const ScriptEvent& event = model.events[position.event];
        const EventInfo* info = FindEvent(model.kind, dialect, model.Text(event.firstHeaderWord));
        // The words after the event's name are ainames only for events of this kind; for others
        // they would match entities by chance.
        if (info == nullptr || info->words != HeaderWords::AiName)
            return std::nullopt;
        return EntityNamed(map, kAiNames, word);
    }
    default:
        return std::nullopt;
    }
}

MarkLink LinkOfEntity(PairModels pair, Dialect dialect, const EntityIndex& map,
                      std::size_t entity) {
    MarkLink link;
    // An index outside the map gives an empty link of kind None.
    if (entity >= map.size())
        return link;
    const std::string_view ainame = map.Value(entity, Key::Ainame);
    const std::string_view targetname = map.Value(entity, Key::Targetname);
    const std::string_view scriptname = map.Value(entity, Key::Scriptname);
    // The ainame is shown first, then the targetname, then the scriptname. The searches below
    // still use all three.
    link.name = !ainame.empty() ? ainame : !targetname.empty() ? targetname : scriptname;
    // A character's block, else a scripted entity's.
    const struct {
        const ScriptModel& model;
        std::string_view name;
    } blocks[] = {{pair.ai, ainame}, {pair.level, scriptname}};
    // The AI script is tried by ainame before the level script by scriptname. The first block
    // found ends the search, and such a link carries neither lines nor a message.
    for (const auto& [model, name] : blocks) {
        if (name.empty())
            continue;
        const std::uint32_t block = FirstBlockNamed(model, name);
        if (block == kNoWord)
            continue;
        link.kind = MarkLink::Kind::Block;
        // A header can hold several names, so the place is that of the word matching this entity's
        // name, not simply the first.
        link.place = PlaceOf(model, BlockNameWord(model, model.blocks[block], name));
        return link;
    }
    // The lines that give one of its names.
    const std::pair<std::string_view, std::uint8_t> names[] = {
        {targetname, kTargetNames}, {ainame, kAiNames}, {scriptname, NameSpace::ScriptName}};
    // Each name is searched in its own name spaces, so an entity whose targetname and ainame are
    // alike can get the same place from two searches.
    for (const auto& [name, spaces] : names) {
        if (name.empty())
            continue;
        for (Reference& reference : ReferencesToMapName(pair, dialect, name, spaces))
            link.lines.push_back(std::move(reference));
    }
    // std::unique drops only neighbours, so equal places must first be brought together; the sort
    // also gives the order the lines are shown in.
    std::sort(link.lines.begin(), link.lines.end(),
              [](const Reference& a, const Reference& b) { return PlaceBefore(a.place, b.place); });
    link.lines.erase(std::unique(link.lines.begin(), link.lines.end(),
                                 [](const Reference& a, const Reference& b) {
                                     return a.place.file == b.place.file &&
                                            a.place.offset == b.place.offset;
                                 }),
                     link.lines.end());
    const std::string classname(map.Value(entity, Key::Classname));
    // With an empty name all three names are empty, so no search ran and the kind stays None.
    if (link.name.empty()) {
        link.message = "The " + (classname.empty() ? std::string("entity") : classname) +
                       " has no name a script could give";
        return link;
    }
    // The entity has a name, but the link still leads nowhere: the kind stays None and only the
    // message is set.
    if (link.lines.empty()) {
        link.message = "No line of the pair names " + Quote(link.name);
        return link;
    }
    link.kind = MarkLink::Kind::Lines;
    link.message = std::to_string(link.lines.size()) +
                   (link.lines.size() == 1 ? " line names " : " lines name ") + Quote(link.name);
    return link;
}

// Tests one bit, so a slot that takes other names beside markers counts as well.
bool WalksToMarker(const ArgSlot& slot) {
    return slot.kind == ArgKind::Name && (slot.names & NameSpace::AiMarker) != 0;
}

// Fills the steps first and the character last, and returns an empty route as soon as one of its
// conditions fails.
Route RouteAt(const ScriptModel& ai, Dialect dialect, const EntityIndex& map, std::size_t offset) {
    Route route;
    if (ai.kind != ScriptKind::Ai)
        return route;
    const Position position = PositionAt(ai, dialect, offset);
    if (position.event == kNoWord || position.block == kNoWord)
        return route;
    const ScriptEvent& event = ai.events[position.event];
    // An attributes event gives no route, just as CollectSideLists passes over its header.
    if (event.attributes)
        return route;
    // Passing `&event` at the end limits the visit to this event's arguments.
    VisitNamingArguments(
        ai, dialect,
        [&](const NamingArgument& argument) {
            if (!WalksToMarker(*argument.slot))
                return;
            const std::string_view name = ai.Text(argument.word);
            const bool prefix = IsPrefix(*argument.slot, name);
            // A marker the map lacks still gets a step, with no entity but with its name as
            // written, star included. Leaving it out would make the steps before and after it look
            // adjacent.
            route.steps.push_back(
                {EntityNamed(map, argument.slot->names,
                             prefix ? name.substr(0, name.size() - 1) : name, prefix),
                 std::string(name)});
        },
        &event);
    // Returning before the character is looked up keeps a route without steps wholly empty.
    if (route.steps.empty())
        return route;
    // The character of the block's first name that the map has (a header
    // may name several).
    const ScriptBlock& block = ai.blocks[position.block];
    // Once a name has been found, the remaining words are passed over without a lookup.
    for (const std::uint32_t word : NameWords(block))
        if (!route.character)
            route.character = EntityNamed(map, kAiNames, ai.Text(word));
    return route;
}

// Turns problems into entities by name, then folds them into one entry per entity. `named`
// remembers lookups by name and `entryOf` the place of each entity's entry.
std::vector<EntityProblem> ProblemsByEntity(std::span<const ScriptProblem> problems,
                                            const EntityIndex& map) {
    // The entities of each name, looked up once.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> named;
    // The returned reference stays valid while `named` grows, as unordered_map does not move its
    // elements.
    const auto entitiesOf = [&](std::string_view name) -> const std::vector<std::size_t>& {
        // A name the map lacks is remembered too, with an empty list, so it is not searched again.
        const auto [at, added] = named.try_emplace(NameHash(name));
        if (added)
            for (const Key key : {Key::Ainame, Key::Scriptname, Key::Targetname})
                if (map.Has(key, name))
                    for (const std::size_t e : map.Find(key, name))
                        at->second.push_back(e);
        return at->second;
    };
    std::unordered_map<std::size_t, std::size_t> entryOf;
    std::vector<EntityProblem> entries;
    std::vector<std::size_t> concerned;
    for (const ScriptProblem& problem : problems) {
        // Collects each entity once per problem. If a problem names "guard" and "door1" and one
        // entity has both, as ainame and targetname, its count rises by 1, not 2.
        concerned.clear();
        for (const std::string& name : problem.names)
            for (const std::size_t e : entitiesOf(name))
                if (std::find(concerned.begin(), concerned.end(), e) == concerned.end())
                    concerned.push_back(e);
        // Whatever is not an error is marked as a warning.
        const MarkSeverity severity =
            problem.severity == Severity::Error ? MarkSeverity::Error : MarkSeverity::Warning;
        for (const std::size_t e : concerned) {
            // The map holds an index rather than a pointer, because `entries` may move its
            // elements as it grows.
            const auto [at, added] = entryOf.try_emplace(e, entries.size());
            if (added) {
                // The first problem to reach an entity sets the message; later ones change only
                // the severity and count.
                entries.push_back({e, severity, 1, problem.message});
                continue;
            }
            EntityProblem& entry = entries[at->second];
            entry.severity = std::max(entry.severity, severity);
            ++entry.count;
        }
    }
    // Sorting makes the indexes in `entryOf` stale, so it has to come after the last problem.
    // JoinEntityProblems relies on this order.
    std::sort(entries.begin(), entries.end(),
              [](const EntityProblem& a, const EntityProblem& b) { return a.entity < b.entity; });
    return entries;
}

// Merges two lists in one pass. Both must be sorted by entity and hold an entity at most once:
// entities 2, 5 joined with 5, 7 give 2, 5, 7, with the two entries for 5 made one.
void JoinEntityProblems(std::vector<EntityProblem>& into, std::vector<EntityProblem> more) {
    std::vector<EntityProblem> joined;
    joined.reserve(into.size() + more.size());
    std::size_t a = 0, b = 0;
    while (a < into.size() || b < more.size()) {
        // The tests for a used-up list come first, so neither list is read past its end.
        if (b == more.size() || (a < into.size() && into[a].entity < more[b].entity)) {
            joined.push_back(std::move(into[a++]));
        } else if (a == into.size() || more[b].entity < into[a].entity) {
            joined.push_back(std::move(more[b++]));
        } else {
            // Both lists have this entity. The entry of `into` is the base, which keeps its
            // message, and both indexes move on.
            EntityProblem& entry = joined.emplace_back(std::move(into[a++]));
            entry.severity = std::max(entry.severity, more[b].severity);
            entry.count += more[b++].count;
        }
    }
    into = std::move(joined);
}

// Uses the names of this map alone; the temporary MapNames lives until the call returns.
SideLists CollectSideLists(PairModels pair, Dialect dialect, const EntityIndex& map) {
    return CollectSideLists(pair, dialect, map, MapNames(map));
}

// Walks both scripts once. Each name goes through `give`, which notes it as used and, where the
// map should have it, checks that it does. The entities are then set against the used names and
// prefixes.
SideLists CollectSideLists(PairModels pair, Dialect dialect, const EntityIndex& map,
                           const MapNames& names) {
    SideLists lists;
    std::unordered_set<std::uint64_t> used;
    std::vector<std::string> prefixes;
    // Missing names by their name; whether the map has a name in some name
    // spaces, looked up once.
    std::unordered_map<std::uint64_t, std::size_t> missingOf;
    std::unordered_map<std::uint64_t, bool> found;
    const auto give = [&](const ScriptModel& model, std::uint32_t word, std::uint8_t nameSpaces,
                          bool mapName, bool prefix) {
        std::string_view name = model.Text(word);
        if (name.empty())
            return;
        // IsPrefix has made sure that a star ends the word and something stands before it.
        if (prefix)
            name.remove_suffix(1);
        const std::uint64_t hash = NameHash(name);
        // Noted before the `mapName` test, so a name that is not checked against the map, such as
        // a block argument, still keeps its entity off the unnamed list.
        if (prefix)
            prefixes.emplace_back(name);
        else
            used.insert(hash);
        if (!mapName)
            return;
        // The same name can be known in one name space and missing in another, so the lookup is
        // stored by name, name spaces and prefix flag. The flag takes the lowest bit and the name
        // spaces move up by one: name spaces 4 with a prefix give 4 * 2 + 1 = 9, which is then
        // mixed into the hash.
        const std::uint64_t key =
            hash * 0x100000001b3ull ^ (std::uint64_t(nameSpaces) << 1 | prefix);
        const auto [known, added] = found.try_emplace(key, false);
        if (added)
            known->second = names.Knows(dialect, nameSpaces, name, prefix);
        if (known->second)
            return;
        // One row per name, whatever the kinds it is looked up as.
        const auto [at, fresh] = missingOf.try_emplace(hash ^ prefix, lists.missing.size());
        // The flag flips the hash's lowest bit, so "guard*" and "guard" get a row each. The row
        // keeps the word as written and starts at 0 uses, since the lines below count this one.
        if (fresh)
            lists.missing.push_back(
                {std::string(model.Text(word)), nameSpaces, prefix, PlaceOf(model, word), 0});
        MissingName& missing = lists.missing[at->second];
        // Only lookups that failed get here, so the bits gather just the name spaces in which the
        // name was not found.
        missing.nameSpaces |= nameSpaces;
        ++missing.uses;
    };
    // Both scripts share the sets and maps above, so a name missing in both gets a single row with
    // its uses added up.
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        // Each name of a header names its entity. The player's block names
        // the map's player, if it has one, and is no name the map must have.
        for (const ScriptBlock& block : model->blocks)
            for (const std::uint32_t word : NameWords(block))
                give(*model, word, BlockNameSpaces(model->kind),
                     !NamesEqual(model->Text(word), "player"), false);
        for (const ScriptEvent& event : model->events) {
            // A header of one word holds only the event's name, so there is nothing to look up.
            if (event.attributes || event.headerWordCount < 2)
                continue;
            const EventInfo* info =
                FindEvent(model->kind, dialect, model->Text(event.firstHeaderWord));
            if (info == nullptr || info->words != HeaderWords::AiName)
                continue;
            // Starts at 1 to pass over the event's own name. "player" is noted as used but not
            // required of the map.
            for (std::uint32_t w = 1; w < event.headerWordCount; ++w)
                give(*model, event.firstHeaderWord + w, kAiNames,
                     !NamesEqual(model->Text(event.firstHeaderWord + w), "player"), false);
        }
        VisitNamingArguments(*model, dialect, [&](const NamingArgument& argument) {
            const ArgSlot& slot = *argument.slot;
            const std::string_view word = model->Text(argument.word);
            // Names a block of the script, so it counts as used but is never listed as missing.
            if (slot.kind == ArgKind::Block)
                give(*model, argument.word, 0, false, false);
            else if (slot.kind == ArgKind::Name && !NamesNoEntity(slot, word))
                give(*model, argument.word, slot.names, true, IsPrefix(slot, word));
        });
    }
    // The indexes in `missingOf` no longer fit after this sort, so `give` must not run again.
    std::sort(
        lists.missing.begin(), lists.missing.end(),
        [](const MissingName& a, const MissingName& b) { return PlaceBefore(a.first, b.first); });
    // The entities of the script kinds that nothing names.
    const auto isNamed = [&](std::string_view name) {
        // An entity lacks some of the three names as a rule, and an empty one must not count as a
        // match.
        if (name.empty())
            return false;
        // Whole names are found by hash; the prefixes have to be tried one by one.
        if (used.count(NameHash(name)))
            return true;
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const std::string& prefix) { return StartsWithName(name, prefix); });
    };
    // Going by index leaves the unnamed entities in map order.
    for (std::size_t e = 0; e < map.size(); ++e) {
        const std::string_view ainame = map.Value(e, Key::Ainame);
        const std::string_view targetname = map.Value(e, Key::Targetname);
        const std::string_view scriptname = map.Value(e, Key::Scriptname);
        const MarkKind kind =
            MapScene::KindOf(map.Value(e, Key::Classname), !ainame.empty(), !scriptname.empty());
        // Other kinds are left out, as an entity that no script names is worth listing only among
        // these.
        if (kind != MarkKind::Character && kind != MarkKind::Marker && kind != MarkKind::Scripted)
            continue;
        // One name in use is enough: a character called by its targetname is not listed, even if
        // no script gives its ainame.
        if (!isNamed(ainame) && !isNamed(targetname) && !isNamed(scriptname))
            lists.unnamed.push_back(e);
    }
    return lists;
}

// Starts from the listed names and adds each name it reports, so a single set keeps out both the
// listed names and repeats.
std::vector<MissingName> MissingFromProblems(std::span<const ScriptProblem> problems,
                                             const std::vector<MissingName>& listed) {
    std::vector<MissingName> found;
    MissingNameSet names;
    bool filled = false;
    for (const ScriptProblem& problem : problems) {
        const std::optional<std::uint8_t> spaces = MissingSpacesOf(problem);
        if (!spaces)
            continue;
        // The names listed, once a problem needs them.
        if (!filled) {
            // Hashing the list is put off until a problem needs it, so problems of other kinds
            // cost nothing here.
            filled = true;
            names = NamesOf(listed);
        }
        if (names.insert(NameHash(problem.names.back())).second)
            found.push_back(MissingOfProblem(problem, *spaces));
    }
    return found;
}

// A star row is hashed with its `*`, as its name keeps the word as written. It therefore does not
// hide a problem about the bare name.
MissingNameSet NamesOf(const std::vector<MissingName>& listed) {
    MissingNameSet names;
    names.reserve(listed.size());
    for (const MissingName& missing : listed)
        names.insert(NameHash(missing.name));
    return names;
}

// Keeps one row per name and file. The listed names are not consulted here, so what is gathered
// stays usable when the side lists change.
void ProblemMissingNames::Add(ScriptKind file, std::span<const ScriptProblem> part) {
    // With a set for each file, a name that both scripts' problems give is kept twice, once at its
    // place in each.
    MissingNameSet& seen = seen_[file == ScriptKind::Ai ? 0 : 1];
    for (const ScriptProblem& problem : part)
        if (const std::optional<std::uint8_t> spaces = MissingSpacesOf(problem))
            if (seen.insert(NameHash(problem.names.back())).second)
                found_.push_back(MissingOfProblem(problem, *spaces));
}

// Besides keeps the order of `found_`, so its rows are by place only after this has run.
void ProblemMissingNames::Finish() {
    std::stable_sort(found_.begin(), found_.end(), [](const MissingName& a, const MissingName& b) {
        return PlaceBefore(a.first, b.first);
    });
}

// Changes nothing in the object, so it can be called again with each new side list without going
// through the problems anew.
std::vector<MissingName> ProblemMissingNames::Besides(const MissingNameSet& listed) const {
    std::vector<MissingName> besides;
    for (const MissingName& missing : found_)
        if (!listed.count(NameHash(missing.name)))
            besides.push_back(missing);
    return besides;
}

// Joins the words in the order of the table, not of the bits: the targetname and ainame spaces
// together give "ainame or targetname".
std::string NameSpacesText(std::uint8_t nameSpaces) {
    static constexpr std::pair<std::uint8_t, std::string_view> kNames[] = {
        {kAiNames, "ainame"},
        {NameSpace::TargetName, "targetname"},
        {NameSpace::AiMarker, "ai_marker"},
        {NameSpace::ScriptName, "scriptname"},
        {NameSpace::Spline, "spline"},
    };
    std::string text;
    // The first entry covers both ainame bits, so either or both give the word once.
    for (const auto& [bits, name] : kNames)
        if (nameSpaces & bits) {
            if (!text.empty())
                text += " or ";
            text += name;
        }
    // No bits give "name", which suits the "unknown-name" problems, whose name spaces are 0.
    return text.empty() ? std::string("name") : text;
}

} // namespace velmo
