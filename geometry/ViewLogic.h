#pragma once

#include "geometry/MapScene.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// From world units to the view's pixels: the projection's two axes, u to
// the right and v up, a scale in pixels per unit, the world point at the
// view's centre and the view's size.
class ViewTransform {
public:
    static constexpr double kMinScale = 1.0 / 1024;
    static constexpr double kMaxScale = 64;

    Projection projection = Projection::Top;
    double scale = 0.1;
    double centreU = 0, centreV = 0;
    double width = 1, height = 1;

    // The point's u and v in this projection.
    double U(double x, double y, double z) const;
    double V(double x, double y, double z) const;
    std::array<double, 2> ToScreen(double u, double v) const {
        return {(u - centreU) * scale + width / 2, height / 2 - (v - centreV) * scale};
    }
    std::array<double, 2> ToWorld(double sx, double sy) const {
        return {(sx - width / 2) / scale + centreU, (height / 2 - sy) / scale + centreV};
    }
    // Zooms by `factor` keeping the world point under (sx, sy) there.
    void ZoomAt(double sx, double sy, double factor);
    // Moves the picture by (dx, dy) pixels.
    void Pan(double dx, double dy);
    // Shows the whole of `box` (in this projection) with a margin.
    void Fit(const Box3& box);
};

// The grid's spacing in world units at `scale`: the smallest power of two
// whose lines stand at least `minPixels` apart (never below 1 unit); every
// eighth line is a major one.
double GridStep(double scale, double minPixels = 10);

// How large marks are drawn at `scale`: full size once zoomed in, down to
// two fifths when the whole of a large level is in view.
inline double MarkSize(double scale) {
    const double size = scale / 0.2;
    return size < 0.4 ? 0.4 : size > 1 ? 1 : size;
}

// Labels of marks from this scale on.
constexpr double kLabelScale = 0.15;

// What the view shows: the slice of heights, lights, labels.
struct ViewOptions {
    bool slice = false;
    double low = 0, high = 0; // heights kept when slicing
    bool lights = true;       // drawn faint
    bool labels = true;
};

// A label put beside its mark, its box in pixels.
struct PlacedLabel {
    std::uint32_t mark = 0;
    double x = 0, y = 0, width = 0, height = 0;
};

// Puts the labels of the marks beside them, each where it covers no label
// put before it and stays inside the view: characters first, then markers,
// scripted entities, the rest. A label with no such place is left out.
// `marks` are places in `scene.Marks()`; `textWidth` measures a name.
std::vector<PlacedLabel> PlaceLabels(const MapScene& scene, const ViewTransform& transform,
                                     const std::vector<std::uint32_t>& marks,
                                     const std::function<double(std::string_view)>& textWidth,
                                     double textHeight, double markRadius);

// What one frame draws, picked from the scene: the brushes and patches and
// marks inside the view and the slice, and the labels.
struct Drawing {
    std::vector<std::uint32_t> brushes[kBrushKindCount];
    std::vector<std::uint32_t> patches;
    std::vector<std::uint32_t> marks; // places in the scene's marks
    std::vector<PlacedLabel> labels;
    double gridStep = 0;
};

// Whether a height range [low, high] lies in the slice.
inline bool InSlice(const ViewOptions& options, double low, double high) {
    return !options.slice || (high >= options.low && low <= options.high);
}

Drawing Pick(const MapScene& scene, const ViewTransform& transform, const ViewOptions& options,
             const std::function<double(std::string_view)>& textWidth, double textHeight,
             double markRadius);
// Its two halves: the brushes, the patches and the grid's step; the marks
// and their labels.
Drawing PickShapes(const MapScene& scene, const ViewTransform& transform,
                   const ViewOptions& options);
void PickMarks(const MapScene& scene, const ViewTransform& transform, const ViewOptions& options,
               const std::function<double(std::string_view)>& textWidth, double textHeight,
               double markRadius, Drawing& drawing);

// The picture of the grid and the outlines is kept in square tiles of
// `tileSize` pixels per zoom level: tile (column, row) of a level holds its
// pixels [column * size, (column + 1) * size) x [row * size, (row + 1) *
// size), where a world point (u, v) stands at the level's pixel (u * scale,
// -v * scale). A frame shows its tiles at whole pixels: the world is at
// most half a pixel away from where the transform puts it.
struct TileSpan {
    std::int64_t firstColumn = 0, endColumn = 0;
    std::int64_t firstRow = 0, endRow = 0;
    // Where the level's pixel (0, 0) stands in the view, in whole pixels.
    double originX = 0, originY = 0;

    std::size_t Count() const {
        return std::size_t((endColumn - firstColumn) * (endRow - firstRow));
    }
};
// The tiles that cover the view.
TileSpan TilesInView(const ViewTransform& view, double tileSize);
// The transform that paints tile (column, row) of the view's level.
ViewTransform TileView(const ViewTransform& view, std::int64_t column, std::int64_t row,
                       double tileSize);

// The mark drawn nearest to (sx, sy) within `radius` pixels, or -1.
int HitMark(const MapScene& scene, const ViewTransform& transform,
            const std::vector<std::uint32_t>& drawn, double sx, double sy, double radius);

// A route: a character and the markers it walks to in order; a name the map
// lacks has no entity.
struct RouteStep {
    std::optional<std::size_t> entity;
    std::string name;
    bool operator==(const RouteStep&) const = default;
};
struct Route {
    std::optional<std::size_t> character;
    std::vector<RouteStep> steps;
    bool operator==(const Route&) const = default;
};

// What the checker says about an entity: the worst severity of its
// problems, how many there are and the first one's message.
struct EntityProblem {
    std::size_t entity = 0;
    MarkSeverity severity = MarkSeverity::Warning;
    std::size_t count = 1;
    std::string message;
};

// The text of a mark's tooltip: class, name, origin and the map's line;
// with the checker's problems about the entity, how many and the first.
std::string MarkTip(const Mark& mark, const EntityProblem* problems = nullptr);

} // namespace velmo
