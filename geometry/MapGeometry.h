#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmo {

// How the map is seen: from above (x right, y up), from the front (x, z) or
// from the side (y, z).
enum class Projection : std::uint8_t { Top, Front, Side };
constexpr std::size_t kProjectionCount = 3;

struct Point2 {
    float x = 0, y = 0;
};
struct Point3 {
    float x = 0, y = 0, z = 0;
};
// An axis-aligned box; empty when min > max.
struct Box3 {
    float min[3] = {1, 1, 1};
    float max[3] = {0, 0, 0};
    bool empty() const { return min[0] > max[0]; }
    void add(float x, float y, float z);
    void add(const Box3& box);
};

// The two world axes a projection shows (0 x, 1 y, 2 z).
inline int AxisU(Projection projection) {
    return projection == Projection::Side ? 1 : 0;
}
inline int AxisV(Projection projection) {
    return projection == Projection::Top ? 1 : 2;
}

// The brushes and patches of every entity of a map, read from its bytes as
// map editors write them, kept as what the views draw: each brush's outline
// in the three projections (the convex hull of its vertices), each patch's
// control-point grid, and their bounds.
//
// An entity is a "{" ... "}" at the top level, counted as the entity index
// counts them (a brace counts only first on its line, but for blanks and
// tabs); each "{" ... "}" directly inside it is a brush, or a patch when its
// first line is `patchDef2` (or `patchDef3`). A brush's face lines start
// `( x1 y1 z1 ) ( x2 y2 z2 ) ( x3 y3 z3 )`: the three points give a plane
// whose normal (p3 - p1) x (p2 - p1) points out. A plane through repeated or
// collinear points, or of numbers that do not read, is ignored; the brush is
// the space inside all its planes, each face its plane's polygon clipped by
// the others. A brush with fewer than four faces, no volume, no bound within
// reach of the world or over kMaxPlanes planes is skipped; so is a patch
// whose rows and columns are not the `( W H ... )` its header gives, and
// any shape the file cuts off. Skipped shapes are counted, never drawn.
class MapGeometry {
public:
    static constexpr std::size_t kMaxPlanes = 512;
    // Vertices beyond this distance from the world's centre mean a brush
    // that its planes do not close.
    static constexpr double kWorldReach = 1 << 19;

    struct Brush {
        std::uint32_t entity = 0;
        Box3 bounds;
    };
    struct Patch {
        std::uint32_t entity = 0;
        std::uint32_t width = 0;  // rows
        std::uint32_t height = 0; // points in a row
        std::uint32_t firstPoint = 0;
        Box3 bounds;
    };
    struct Skipped {
        std::size_t brushes = 0;
        std::size_t patches = 0;
        std::size_t planes = 0; // ignored planes of brushes that are drawn or not
    };

    MapGeometry() = default;
    // Reads the map on up to `threads` threads (0: DefaultThreads()). Never
    // throws for what the bytes hold.
    static MapGeometry Read(std::string_view bytes, int threads = 0);

    std::size_t EntityCount() const { return entityOffsets_.size(); }
    // The offset of entity `entity`'s "{", as the entity index has it.
    std::size_t EntityOffset(std::size_t entity) const { return entityOffsets_[entity]; }

    const std::vector<Brush>& Brushes() const { return brushes_; }
    const std::vector<Patch>& Patches() const { return patches_; }
    // Brush `brush` seen in `projection`: a convex polygon, counter-clockwise.
    std::span<const Point2> Outline(std::size_t brush, Projection projection) const;
    // The control points of patch `patch`, row after row.
    std::span<const Point3> PatchPoints(std::size_t patch) const;
    // The brushes and patches of entity `entity`, as ranges of those lists.
    std::size_t FirstBrush(std::size_t entity) const { return brushStarts_[entity]; }
    std::size_t EndBrush(std::size_t entity) const { return brushStarts_[entity + 1]; }
    std::size_t FirstPatch(std::size_t entity) const { return patchStarts_[entity]; }
    std::size_t EndPatch(std::size_t entity) const { return patchStarts_[entity + 1]; }

    const Skipped& skipped() const { return skipped_; }
    // Everything drawn, bounded.
    const Box3& Bounds() const { return bounds_; }
    // The memory the geometry holds.
    std::size_t MemoryBytes() const;

    // What one brush's planes give (for the tests): its face polygons, or
    // nothing when it is skipped. Planes are three points each.
    struct Plane {
        double normal[3];
        double dist;
    };
    static std::vector<std::vector<Point3>> BrushFaces(const std::vector<Plane>& planes);
    // The plane through three points, with a normal of length 1, or false.
    static bool PlaneFromPoints(const double a[3], const double b[3], const double c[3],
                                Plane& plane);

    class Chunk; // what the reading of some shapes gives

private:
    std::vector<std::size_t> entityOffsets_;
    std::vector<Brush> brushes_;
    std::vector<Patch> patches_;
    // Outline points of every brush, per projection; brush k's are
    // [outlineStarts_[p][k], outlineStarts_[p][k + 1]).
    std::vector<Point2> outlines_[kProjectionCount];
    std::vector<std::uint32_t> outlineStarts_[kProjectionCount];
    std::vector<Point3> patchPoints_;
    std::vector<std::uint32_t> brushStarts_{0};
    std::vector<std::uint32_t> patchStarts_{0};
    Skipped skipped_;
    Box3 bounds_;
};

} // namespace velmo
