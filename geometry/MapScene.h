#pragma once

#include "geometry/MapGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class EntityIndex;

// How an entity's mark looks.
enum class MarkKind : std::uint8_t {
    Character,  // an AI character: a class "ai_..." with an ainame
    Marker,     // ai_marker
    Scripted,   // an entity with a scriptname
    PathCorner, // path_corner and its kin
    Trigger,    // trigger_... and ai_trigger
    Light,      // light...
    Other,
};
constexpr std::size_t kMarkKindCount = 7;

// How an entity's brushes look.
enum class BrushKind : std::uint8_t { World, Trigger, Scripted, Other };
constexpr std::size_t kBrushKindCount = 4;

// The checker's verdict on an entity, shown on its mark.
enum class MarkSeverity : std::uint8_t { None, Warning, Error };

// A mark: a point entity at its origin, or an entity of brushes with a
// name at the centre of its brushes (`centred`).
struct Mark {
    std::uint32_t entity = 0;
    MarkKind kind = MarkKind::Other;
    bool centred = false;
    double x = 0, y = 0, z = 0;
    std::string classname;
    std::string name; // its ainame, else targetname, else scriptname
    std::size_t line = 0;
};

// What the map view shows of a map: the marks of its entities, read from
// the entity index, and its geometry once read. Entities are joined by
// their place in the map, checked by the offsets of their "{".
class MapScene {
public:
    MapScene() = default;
    explicit MapScene(const EntityIndex& index);

    static MarkKind KindOf(std::string_view classname, bool hasAiname, bool hasScriptname);
    static BrushKind BrushKindOf(std::size_t entity, std::string_view classname,
                                 bool hasScriptname);

    // Joins the geometry; brushes of an entity the index does not have (the
    // bytes changed between the readings) are drawn as the world's.
    void SetGeometry(std::shared_ptr<const MapGeometry> geometry);
    const MapGeometry* Geometry() const { return geometry_.get(); }

    const std::vector<Mark>& Marks() const { return marks_; }
    std::size_t EntityCount() const { return brushKinds_.size(); }
    // The mark of entity `entity`, or -1.
    int MarkOf(std::size_t entity) const;
    BrushKind BrushKindOfEntity(std::size_t entity) const;
    // The brushes of the map's geometry in the order drawn, by their kind.
    BrushKind BrushKindOfBrush(std::size_t brush) const;
    // The marks and the geometry, bounded.
    Box3 Bounds() const;

private:
    std::vector<Mark> marks_; // the point entities' first
    std::size_t pointMarks_ = 0;
    std::vector<Mark> centred_; // named entities of brushes, not placed
    std::vector<int> markOf_;   // per entity
    std::vector<BrushKind> brushKinds_;
    std::vector<std::size_t> offsets_;
    std::shared_ptr<const MapGeometry> geometry_;
    bool joined_ = true; // the geometry's entities are the index's
};

} // namespace velmo
