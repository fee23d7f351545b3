#include "check/MapNames.h"

#include "language/Limits.h"
#include "language/Vocabulary.h"
#include "scan/EntityIndex.h"

namespace velmo {

namespace {

// Whether a set compared ignoring case holds a name that starts with
// `prefix`.
template <typename Set> bool HasPrefix(const Set& set, std::string_view prefix) {
    for (const std::string& name : set)
        if (name.size() >= prefix.size() &&
            NamesEqual(std::string_view(name).substr(0, prefix.size()), prefix))
            return true;
    return false;
}

template <typename Set> bool Holds(const Set& set, std::string_view name, bool prefix) {
    return prefix ? HasPrefix(set, name) : set.find(name) != set.end();
}

constexpr std::string_view kMarkerClass = "ai_marker";
constexpr std::string_view kSplineClass = "info_train_spline_main";

} // namespace

bool NotInSinglePlayer(const EntityIndex& /*index*/, std::size_t /*entity*/) {
    return false;
}

MapNames::MapNames(const EntityIndex& map, std::span<const EntityIndex> companions) {
    Add(names_[0], Dialect::Original, map);
    Add(names_[1], Dialect::Extended, map);
    for (const EntityIndex& companion : companions)
        Add(names_[1], Dialect::Extended, companion);
}

void MapNames::Add(Names& names, Dialect dialect, const EntityIndex& index) {
    using Key = EntityIndex::Key;
    for (std::size_t e = 0; e < index.size(); ++e) {
        const std::string_view classname = index.Value(e, Key::Classname);
        const std::string_view targetname = index.Value(e, Key::Targetname);
        // Splines are found through the spline list, which keeps them
        // although the entity removes itself.
        if (dialect == Dialect::Extended && NamesEqual(classname, kSplineClass) &&
            !targetname.empty())
            names.splines.emplace(targetname);
        if (IsRemovedAtSpawn(dialect, classname) || NotInSinglePlayer(index, e))
            continue;
        ++names.entities;
        if (const std::string_view ainame = index.Value(e, Key::Ainame); !ainame.empty()) {
            names.aiExact.emplace(ainame);
            names.ai.emplace(ainame);
        }
        if (!targetname.empty()) {
            names.targets.emplace(targetname);
            if (NamesEqual(classname, kMarkerClass))
                names.markers.emplace(targetname);
        }
        if (const std::string_view scriptname = index.Value(e, Key::Scriptname);
            !scriptname.empty())
            names.scripts.emplace(scriptname);
    }
}

bool MapNames::Knows(Dialect dialect, std::uint8_t spaces, std::string_view name,
                     bool prefix) const {
    const Names& names = Of(dialect);
    if ((spaces & NameSpace::AiName) && Holds(names.aiExact, name, false) && !prefix)
        return true;
    if ((spaces & NameSpace::AiName) && prefix) {
        for (const std::string& ainame : names.aiExact)
            if (std::string_view(ainame).starts_with(name))
                return true;
    }
    if ((spaces & NameSpace::AiNameAnyCase) && Holds(names.ai, name, prefix))
        return true;
    if ((spaces & NameSpace::TargetName) && Holds(names.targets, name, prefix))
        return true;
    if ((spaces & NameSpace::AiMarker) && Holds(names.markers, name, prefix))
        return true;
    if ((spaces & NameSpace::ScriptName) && Holds(names.scripts, name, prefix))
        return true;
    return (spaces & NameSpace::Spline) && Holds(names.splines, name, prefix);
}

std::string_view MapNames::AiNameInOtherCase(Dialect dialect, std::string_view name) const {
    const Names& names = Of(dialect);
    const auto found = names.ai.find(name);
    if (found == names.ai.end() || *found == name)
        return {};
    return *found;
}

bool MapNames::ReadsBlock(Dialect dialect, ScriptKind file, std::string_view name) const {
    if (NamesEqual(name, kPlayerName))
        return true;
    const Names& names = Of(dialect);
    const AnyCase& readers = file == ScriptKind::Ai ? names.ai : names.scripts;
    return readers.find(name) != readers.end();
}

} // namespace velmo
