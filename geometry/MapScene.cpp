/*
 * Sorts a map's entities into kinds by class and by which names they carry, and gives a mark to
 * those with an origin or a name. The constructor takes what it needs from the entity index: marks
 * with an origin go straight to marks_, named entities without one wait in centred_. SetGeometry
 * then checks that the geometry has the same entities and appends the waiting marks at the centre
 * of their shapes. So marks_ holds the point marks first and the centred ones from pointMarks_ on,
 * and markOf_ has to follow each change to it.
 */
#include "geometry/MapScene.h"

#include "language/Names.h"
#include "scan/EntityIndex.h"

namespace velmo {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && NamesEqual(text.substr(0, start.size()), start);
}

} // namespace

// The order of the tests decides: ai_marker and ai_trigger also begin with "ai_", so they come
// before the character test. A "light" class with a scriptname is Scripted, while a "trigger_"
// class with one stays Trigger. An "ai_" class without an ainame falls through to the later tests.
MarkKind MapScene::KindOf(std::string_view classname, bool hasAiname, bool hasScriptname) {
    if (NamesEqual(classname, "ai_marker"))
        return MarkKind::Marker;
    if (NamesEqual(classname, "ai_trigger") || StartsWith(classname, "trigger_"))
        return MarkKind::Trigger;
    if (StartsWith(classname, "ai_") && hasAiname)
        return MarkKind::Character;
    if (hasScriptname)
        return MarkKind::Scripted;
    if (StartsWith(classname, "path_corner"))
        return MarkKind::PathCorner;
    if (StartsWith(classname, "light"))
        return MarkKind::Light;
    return MarkKind::Other;
}

BrushKind MapScene::BrushKindOf(std::size_t entity, std::string_view classname,
                                bool hasScriptname) {
    // Entity 0 counts as the world whatever its class says.
    if (entity == 0 || NamesEqual(classname, "worldspawn"))
        return BrushKind::World;
    if (NamesEqual(classname, "ai_trigger") || StartsWith(classname, "trigger_"))
        return BrushKind::Trigger;
    if (hasScriptname)
        return BrushKind::Scripted;
    return BrushKind::Other;
}

MapScene::MapScene(const EntityIndex& index) {
    using Key = EntityIndex::Key;
    const std::size_t count = index.size();
    markOf_.assign(count, -1);
    brushKinds_.resize(count);
    offsets_.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
        const std::string_view classname = index.Value(e, Key::Classname);
        const std::string_view ainame = index.Value(e, Key::Ainame);
        const std::string_view targetname = index.Value(e, Key::Targetname);
        const std::string_view scriptname = index.Value(e, Key::Scriptname);
        offsets_[e] = index.Offset(e);
        brushKinds_[e] = BrushKindOf(e, classname, !scriptname.empty());
        const std::optional<EntityIndex::Point> origin = index.Origin(e);
        const bool named = !ainame.empty() || !targetname.empty() || !scriptname.empty();
        // An entity without an origin has a mark only when it has a name,
        // at the centre of its brushes once they are known.
        if (!origin && !named)
            continue;
        Mark mark;
        mark.entity = static_cast<std::uint32_t>(e);
        mark.kind = KindOf(classname, !ainame.empty(), !scriptname.empty());
        mark.centred = !origin;
        if (origin) {
            mark.x = origin->x;
            mark.y = origin->y;
            mark.z = origin->z;
        }
        // The name texts are copied into the mark's own strings, so marks do not refer to the
        // index afterwards.
        mark.classname = classname;
        mark.name = !ainame.empty() ? ainame : !targetname.empty() ? targetname : scriptname;
        mark.line = index.Line(e);
        (mark.centred ? centred_ : marks_).push_back(std::move(mark));
    }
    // Marks from here on belong to a geometry, and SetGeometry cuts the list back to this length.
    pointMarks_ = marks_.size();
    for (std::size_t m = 0; m < marks_.size(); ++m)
        markOf_[marks_[m].entity] = static_cast<int>(m);
}

void MapScene::SetGeometry(std::shared_ptr<const MapGeometry> geometry) {
    geometry_ = std::move(geometry);
    // Marks placed by an earlier geometry go first, their markOf_ entries before the marks
    // themselves, since the loop reads the entity from each mark.
    for (std::size_t m = pointMarks_; m < marks_.size(); ++m)
        markOf_[marks_[m].entity] = -1;
    marks_.resize(pointMarks_);
    if (!geometry_)
        return;
    // Equal counts come first, as they keep EntityOffset(e) within range; the first differing
    // offset ends the loop. When the two do not match, no centred mark is placed and
    // BrushKindOfBrush answers World for each brush.
    joined_ = geometry_->EntityCount() == offsets_.size();
    for (std::size_t e = 0; joined_ && e < offsets_.size(); ++e)
        joined_ = geometry_->EntityOffset(e) == offsets_[e];
    if (!joined_)
        return;
    // Named entities of brushes: a mark at the centre of their brushes.
    for (const Mark& pending : centred_) {
        Box3 box;
        for (std::size_t b = geometry_->FirstBrush(pending.entity);
             b < geometry_->EndBrush(pending.entity); ++b)
            box.add(geometry_->Brushes()[b].bounds);
        for (std::size_t p = geometry_->FirstPatch(pending.entity);
             p < geometry_->EndPatch(pending.entity); ++p)
            box.add(geometry_->Patches()[p].bounds);
        // An entity with no shapes to bound stays without a mark, and MarkOf keeps giving -1 for
        // it.
        if (box.empty())
            continue;
        // A copy is placed, so centred_ can serve again when another geometry is set.
        Mark mark = pending;
        // The sum is made in double: a box from -64 to 192 has its centre at 64.
        mark.x = (double(box.min[0]) + box.max[0]) / 2;
        mark.y = (double(box.min[1]) + box.max[1]) / 2;
        mark.z = (double(box.min[2]) + box.max[2]) / 2;
        markOf_[mark.entity] = static_cast<int>(marks_.size());
        marks_.push_back(std::move(mark));
    }
}

int MapScene::MarkOf(std::size_t entity) const {
    return entity < markOf_.size() ? markOf_[entity] : -1;
}

BrushKind MapScene::BrushKindOfEntity(std::size_t entity) const {
    return entity < brushKinds_.size() ? brushKinds_[entity] : BrushKind::World;
}

BrushKind MapScene::BrushKindOfBrush(std::size_t brush) const {
    if (!geometry_ || !joined_)
        return BrushKind::World;
    return BrushKindOfEntity(geometry_->Brushes()[brush].entity);
}

// Takes in the geometry even when it is not joined, but not the marks still waiting in centred_.
// With neither geometry nor marks the box comes back empty, min above max.
Box3 MapScene::Bounds() const {
    Box3 box;
    if (geometry_)
        box.add(geometry_->Bounds());
    for (const Mark& mark : marks_)
        box.add(static_cast<float>(mark.x), static_cast<float>(mark.y), static_cast<float>(mark.z));
    return box;
}

} // namespace velmo
