// Reads arbitrary bytes as a map's geometry and checks what must hold for
// every map: the reading ends, its entities are the entity index's, every
// outline is convex and counter-clockwise with its points inside the brush's
// bounds, every patch holds its rows of points, the per-entity ranges cover
// the lists, and the memory the geometry holds stays within a few times the
// map's bytes, however small its entities and brushes are written.

#include "geometry/MapGeometry.h"
#include "scan/EntityIndex.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const velmo::MapGeometry geometry = velmo::MapGeometry::Read(bytes, 2);
    const velmo::EntityIndex index = velmo::EntityIndex::Build(bytes);
    FUZZ_CHECK(geometry.EntityCount() == index.size());
    for (std::size_t e = 0; e < index.size(); ++e)
        FUZZ_CHECK(geometry.EntityOffset(e) == index.Offset(e));
    for (std::size_t b = 0; b < geometry.Brushes().size(); ++b) {
        const velmo::MapGeometry::Brush& brush = geometry.Brushes()[b];
        FUZZ_CHECK(brush.entity < geometry.EntityCount());
        FUZZ_CHECK(geometry.FirstBrush(brush.entity) <= b && b < geometry.EndBrush(brush.entity));
        for (std::size_t p = 0; p < velmo::kProjectionCount; ++p) {
            const auto projection = static_cast<velmo::Projection>(p);
            const auto outline = geometry.Outline(b, projection);
            FUZZ_CHECK(outline.size() >= 3);
            const int u = velmo::AxisU(projection), v = velmo::AxisV(projection);
            for (std::size_t k = 0; k < outline.size(); ++k) {
                const velmo::Point2& a = outline[k];
                const velmo::Point2& c = outline[(k + 1) % outline.size()];
                const velmo::Point2& d = outline[(k + 2) % outline.size()];
                FUZZ_CHECK(std::isfinite(a.x) && std::isfinite(a.y));
                FUZZ_CHECK(a.x >= brush.bounds.min[u] && a.x <= brush.bounds.max[u]);
                FUZZ_CHECK(a.y >= brush.bounds.min[v] && a.y <= brush.bounds.max[v]);
                // Convex, counter-clockwise: every turn is to the left (the
                // floats may make a straight turn of nearly nothing).
                const double turn = (double(c.x) - a.x) * (double(d.y) - c.y) -
                                    (double(c.y) - a.y) * (double(d.x) - c.x);
                FUZZ_CHECK(turn > -1e-3 * (1 + std::fabs(a.x) + std::fabs(a.y)));
            }
        }
    }
    for (std::size_t p = 0; p < geometry.Patches().size(); ++p) {
        const velmo::MapGeometry::Patch& patch = geometry.Patches()[p];
        FUZZ_CHECK(patch.entity < geometry.EntityCount());
        FUZZ_CHECK(patch.width >= 1 && patch.height >= 1);
        FUZZ_CHECK(geometry.PatchPoints(p).size() == std::size_t(patch.width) * patch.height);
    }
    FUZZ_CHECK(geometry.MemoryBytes() <= 8 * size + 1024);
    return 0;
}
