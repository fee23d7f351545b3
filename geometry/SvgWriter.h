#pragma once

#include "geometry/ViewLogic.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// The map view's colours, as 0xRRGGBB, and the marks' shapes: the window
// and the SVG draw with the same.
struct MapStyle {
    static constexpr std::uint32_t kBackground = 0x1e2126;
    static constexpr std::uint32_t kGridMinor = 0x272b31;
    static constexpr std::uint32_t kGridMajor = 0x343a42;
    static constexpr std::uint32_t kAxis = 0x45505c;
    static constexpr std::uint32_t kLabel = 0xd8dde3;
    static constexpr std::uint32_t kLit = 0xffffff;
    static constexpr std::uint32_t kRoute = 0xffd24a;
    static constexpr std::uint32_t kMissing = 0xff6b5a;
    static std::uint32_t Brush(BrushKind kind);
    static std::uint32_t Mark(MarkKind kind);
    static std::uint32_t Problem(MarkSeverity severity);
    // Mark radius in pixels.
    static double Radius(MarkKind kind);
    // The outline of a mark of radius 1 around its centre (v up); empty for
    // a circle.
    static std::vector<std::array<double, 2>> Shape(MarkKind kind);
    static bool Filled(MarkKind kind);
};

// What lies over the picture: the lit entity, the route, problems.
struct Overlays {
    std::optional<std::size_t> lit;
    Route route;
    std::vector<EntityProblem> problems;
};

// The SVG of a frame as the view draws it. Its viewBox is in world units:
// the group `world` has the transform scale(1 -1), so inside it x runs
// right and y up as the projection's two axes; each mark is a group of
// class "mark" whose translate(u v) is its origin in those axes, exactly as
// the map writes it. Labels stand outside the flip, at (u, -v).
std::string WriteSvg(const MapScene& scene, const ViewTransform& transform, const Drawing& drawing,
                     const Overlays& overlays, double textHeight);

// The shortest text that reads back as `value`.
std::string ShortestNumber(double value);

} // namespace velmo
