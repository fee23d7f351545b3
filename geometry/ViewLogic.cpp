/*
 * Decides what a flat view of a map shows: which brushes, patches, marks and labels a frame draws,
 * where they stand in pixels, and which mark lies under a screen point. ViewTransform carries the
 * geometry: it picks two of a point's three coordinates by projection and scales them, with v
 * growing up while screen y grows down. Pick runs PickShapes and then PickMarks, which completes
 * the same Drawing and hands the marks it kept to PlaceLabels. TilesInView and TileView share one
 * pixel grid per zoom level, so the tiles painted by one fit the places counted by the other.
 */
#include "geometry/ViewLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace velmo {

double ViewTransform::U(double x, double y, double z) const {
    const double p[3] = {x, y, z};
    return p[AxisU(projection)];
}

double ViewTransform::V(double x, double y, double z) const {
    const double p[3] = {x, y, z};
    return p[AxisV(projection)];
}

void ViewTransform::ZoomAt(double sx, double sy, double factor) {
    // The centre moves by the difference between the two readings, which puts the old world point
    // back under (sx, sy). The second reading uses the clamped scale, so a zoom at a limit moves
    // nothing.
    const std::array<double, 2> before = ToWorld(sx, sy);
    scale = std::clamp(scale * factor, kMinScale, kMaxScale);
    const std::array<double, 2> after = ToWorld(sx, sy);
    centreU += before[0] - after[0];
    centreV += before[1] - after[1];
}

void ViewTransform::Pan(double dx, double dy) {
    // Moving the picture right moves the centre left in the world; v has the other sign because
    // pixels grow down. At scale 0.5, 10 pixels are 20 units.
    centreU -= dx / scale;
    centreV += dy / scale;
}

void ViewTransform::Fit(const Box3& box) {
    if (box.empty()) {
        centreU = centreV = 0;
        scale = 0.1;
        return;
    }
    const int u = AxisU(projection), v = AxisV(projection);
    // Spans below 64 units count as 64, so a flat box cannot divide by zero. In an 800 by 600 view
    // a single point gives min(12.5, 9.375) * 0.92 = 8.625 pixels per unit.
    const double spanU = std::max<double>(box.max[u] - box.min[u], 64);
    const double spanV = std::max<double>(box.max[v] - box.min[v], 64);
    centreU = (double(box.min[u]) + box.max[u]) / 2;
    centreV = (double(box.min[v]) + box.max[v]) / 2;
    // The smaller ratio is the one at which both spans fit; 0.92 leaves about 4 percent free at
    // each end of the tighter side.
    scale = std::clamp(std::min(width / spanU, height / spanV) * 0.92, kMinScale, kMaxScale);
}

double GridStep(double scale, double minPixels) {
    double step = 1;
    // At scale 0.1 and 10 pixels, step 64 gives 6.4 and 128 gives 12.8, so the result is 128. The
    // bound of 2^24 ends the loop when the scale is zero or close to it.
    while (step * scale < minPixels && step < (1 << 24))
        step *= 2;
    return step;
}

namespace {

// Sort key for PlaceLabels: a lower rank is placed earlier and so has the first claim on free
// room.
int Priority(MarkKind kind) {
    switch (kind) {
    case MarkKind::Character:
        return 0;
    case MarkKind::Marker:
        return 1;
    case MarkKind::Scripted:
        return 2;
    case MarkKind::Trigger:
        return 3;
    case MarkKind::PathCorner:
        return 4;
    default:
        return 5;
    }
}

// The boxes put so far, in cells of the view for quick overlap tests.
class Occupied {
public:
    static constexpr double kCell = 64;

    // Boxes that overlap have a cell in common, as Add files a box under each cell it touches, so
    // the cells of the asked box are enough to search. A box met in two cells is merely tested
    // twice.
    bool Overlaps(double x, double y, double w, double h) const {
        for (long cx = Cell(x); cx <= Cell(x + w); ++cx)
            for (long cy = Cell(y); cy <= Cell(y + h); ++cy) {
                const auto found = cells_.find(Key(cx, cy));
                if (found == cells_.end())
                    continue;
                for (const std::size_t b : found->second) {
                    const Box& box = boxes_[b];
                    // The comparisons are strict, so boxes that share just an edge may stand side
                    // by side.
                    if (x < box.x + box.w && box.x < x + w && y < box.y + box.h && box.y < y + h)
                        return true;
                }
            }
        return false;
    }
    void Add(double x, double y, double w, double h) {
        const std::size_t b = boxes_.size();
        boxes_.push_back({x, y, w, h});
        for (long cx = Cell(x); cx <= Cell(x + w); ++cx)
            for (long cy = Cell(y); cy <= Cell(y + h); ++cy)
                cells_[Key(cx, cy)].push_back(b);
    }

private:
    struct Box {
        double x, y, w, h;
    };
    // Rounds down rather than toward zero: -10 lies in cell -1, where a bare cast would put it
    // into cell 0 together with +10.
    static long Cell(double at) { return static_cast<long>(std::floor(at / kCell)); }
    static std::uint64_t Key(long cx, long cy) {
        // Going through 32 unsigned bits keeps the sign bits of a negative cy out of the half that
        // holds cx.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
               static_cast<std::uint32_t>(cy);
    }
    std::vector<Box> boxes_;
    // Holds indices into boxes_, which stay valid when push_back moves the boxes in memory.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

std::string Number(double value) {
    char buffer[64];
    // Without a precision this writes the shortest text that reads back as the same double,
    // whatever the locale. It adds no terminating zero, so the string's end comes from
    // written.ptr.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace

std::vector<PlacedLabel> PlaceLabels(const MapScene& scene, const ViewTransform& transform,
                                     const std::vector<std::uint32_t>& marks,
                                     const std::function<double(std::string_view)>& textWidth,
                                     double textHeight, double markRadius) {
    std::vector<std::uint32_t> order;
    for (const std::uint32_t m : marks)
        if (!scene.Marks()[m].name.empty())
            order.push_back(m);
    const auto& all = scene.Marks();
    // Stable, so marks of equal rank keep the order of `marks` and the same input gives the same
    // labels.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Priority(all[a].kind) < Priority(all[b].kind);
    });
    Occupied occupied;
    std::vector<PlacedLabel> placed;
    const double gap = markRadius + 2;
    for (const std::uint32_t m : order) {
        const Mark& mark = all[m];
        const std::array<double, 2> at = transform.ToScreen(transform.U(mark.x, mark.y, mark.z),
                                                            transform.V(mark.x, mark.y, mark.z));
        const double w = textWidth(mark.name);
        const double h = textHeight;
        // Right, left, above, below, in order of preference. For a mark at (100, 50) with gap 8
        // and a label of 40 by 12 these are (108, 44), (52, 44), (80, 30) and (80, 58).
        const double places[4][2] = {{at[0] + gap, at[1] - h / 2},
                                     {at[0] - gap - w, at[1] - h / 2},
                                     {at[0] - w / 2, at[1] - gap - h},
                                     {at[0] - w / 2, at[1] + gap}};
        for (const auto& place : places) {
            const double x = place[0], y = place[1];
            if (x < 0 || y < 0 || x + w > transform.width || y + h > transform.height)
                continue;
            if (occupied.Overlaps(x, y, w, h))
                continue;
            // Registered only once a place is found, so a label that is left out blocks none of
            // those after it.
            occupied.Add(x, y, w, h);
            placed.push_back({m, x, y, w, h});
            break;
        }
    }
    return placed;
}

Drawing PickShapes(const MapScene& scene, const ViewTransform& transform,
                   const ViewOptions& options) {
    Drawing drawing;
    drawing.gridStep = GridStep(transform.scale);
    // The bottom left corner of the screen has the smallest u and v, the top right one the
    // largest.
    const std::array<double, 2> low = transform.ToWorld(0, transform.height);
    const std::array<double, 2> high = transform.ToWorld(transform.width, 0);
    const int u = AxisU(transform.projection), v = AxisV(transform.projection);
    const auto visible = [&](const Box3& box) {
        // Boxes that just touch the view's edge count as visible. The slice is about heights, so
        // it tests index 2 whichever axes the projection shows.
        return box.max[u] >= low[0] && box.min[u] <= high[0] && box.max[v] >= low[1] &&
               box.min[v] <= high[1] && InSlice(options, box.min[2], box.max[2]);
    };
    if (const MapGeometry* geometry = scene.Geometry()) {
        const auto& brushes = geometry->Brushes();
        for (std::size_t b = 0; b < brushes.size(); ++b)
            if (visible(brushes[b].bounds))
                drawing.brushes[static_cast<std::size_t>(scene.BrushKindOfBrush(b))].push_back(
                    static_cast<std::uint32_t>(b));
        const auto& patches = geometry->Patches();
        for (std::size_t p = 0; p < patches.size(); ++p)
            if (visible(patches[p].bounds))
                drawing.patches.push_back(static_cast<std::uint32_t>(p));
    }
    return drawing;
}

void PickMarks(const MapScene& scene, const ViewTransform& transform, const ViewOptions& options,
               const std::function<double(std::string_view)>& textWidth, double textHeight,
               double markRadius, Drawing& drawing) {
    // The shape lists and the grid step stay as they are, so marks and labels can be picked anew
    // into a Drawing that PickShapes has filled.
    drawing.marks.clear();
    drawing.labels.clear();
    const std::array<double, 2> low = transform.ToWorld(0, transform.height);
    const std::array<double, 2> high = transform.ToWorld(transform.width, 0);
    // The radius in world units, so that a mark whose centre is just outside still counts while
    // its edge shows: 6 pixels at scale 0.5 are 12 units.
    const double margin = markRadius / transform.scale;
    const auto& marks = scene.Marks();
    for (std::size_t m = 0; m < marks.size(); ++m) {
        const Mark& mark = marks[m];
        if (mark.kind == MarkKind::Light && !options.lights)
            continue;
        const double mu = transform.U(mark.x, mark.y, mark.z);
        const double mv = transform.V(mark.x, mark.y, mark.z);
        if (mu < low[0] - margin || mu > high[0] + margin || mv < low[1] - margin ||
            mv > high[1] + margin || !InSlice(options, mark.z, mark.z))
            continue;
        drawing.marks.push_back(static_cast<std::uint32_t>(m));
    }
    if (options.labels && transform.scale >= kLabelScale)
        drawing.labels =
            PlaceLabels(scene, transform, drawing.marks, textWidth, textHeight, markRadius);
}

Drawing Pick(const MapScene& scene, const ViewTransform& transform, const ViewOptions& options,
             const std::function<double(std::string_view)>& textWidth, double textHeight,
             double markRadius) {
    Drawing drawing = PickShapes(scene, transform, options);
    PickMarks(scene, transform, options, textWidth, textHeight, markRadius, drawing);
    return drawing;
}

TileSpan TilesInView(const ViewTransform& view, double tileSize) {
    TileSpan span;
    span.originX = std::round(view.width / 2 - view.centreU * view.scale);
    span.originY = std::round(view.height / 2 + view.centreV * view.scale);
    // With origin 350, width 800 and tiles of 256 the columns run from floor(-1.37) = -2 up to,
    // but without, ceil(1.76) = 2, which covers x from -162 to 862.
    span.firstColumn = static_cast<std::int64_t>(std::floor(-span.originX / tileSize));
    span.endColumn = static_cast<std::int64_t>(std::ceil((view.width - span.originX) / tileSize));
    span.firstRow = static_cast<std::int64_t>(std::floor(-span.originY / tileSize));
    span.endRow = static_cast<std::int64_t>(std::ceil((view.height - span.originY) / tileSize));
    return span;
}

ViewTransform TileView(const ViewTransform& view, std::int64_t column, std::int64_t row,
                       double tileSize) {
    ViewTransform tile = view;
    tile.width = tile.height = tileSize;
    // The tile's middle in level pixels, taken back to world units. At size 256 and scale 0.5 tile
    // (0, 0) is centred on (256, -256). The view's own centre plays no part, so a tile keeps its
    // content while the view pans.
    tile.centreU = (double(column) * tileSize + tileSize / 2) / view.scale;
    tile.centreV = -(double(row) * tileSize + tileSize / 2) / view.scale;
    return tile;
}

int HitMark(const MapScene& scene, const ViewTransform& transform,
            const std::vector<std::uint32_t>& drawn, double sx, double sy, double radius) {
    int best = -1;
    // Squared distances save the root; a mark exactly at the radius still counts, and each hit
    // narrows the limit for those after it.
    double bestDistance = radius * radius;
    for (const std::uint32_t m : drawn) {
        const Mark& mark = scene.Marks()[m];
        const std::array<double, 2> at = transform.ToScreen(transform.U(mark.x, mark.y, mark.z),
                                                            transform.V(mark.x, mark.y, mark.z));
        const double d = (at[0] - sx) * (at[0] - sx) + (at[1] - sy) * (at[1] - sy);
        // Of marks at the same place, the one drawn last (on top) wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(m);
        }
    }
    return best;
}

std::string MarkTip(const Mark& mark, const EntityProblem* problems) {
    std::string tip = mark.classname.empty() ? std::string("(no classname)") : mark.classname;
    if (!mark.name.empty())
        tip += " " + mark.name;
    tip += mark.centred ? "\ncentre " : "\norigin ";
    tip += Number(mark.x) + " " + Number(mark.y) + " " + Number(mark.z);
    tip += "\nmap line " + std::to_string(mark.line);
    if (problems != nullptr && problems->count > 0) {
        // The severity is the worst of all the problems while the message is the first one's, so
        // with several problems the text says that errors are among them, not that the first is
        // one.
        const bool error = problems->severity == MarkSeverity::Error;
        tip += problems->count == 1
                   ? std::string(error ? "\nAn error: " : "\nA warning: ")
                   : "\n" + std::to_string(problems->count) + " problems (" +
                         (error ? "errors among them" : "warnings") + "), the first: ";
        tip += problems->message;
    }
    return tip;
}

} // namespace velmo
