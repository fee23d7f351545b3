/*
 * Paints a map as a flat picture that can be panned and zoomed: square tiles hold the grid,
 * outlines and marks, and labels, problem rings, a route and highlights go over them on each
 * paint. Moving the view drops the picked marks and labels through changed(); a change to what the
 * tiles hold drops those too, through pictureChanged(). Geometry is read on one thread and larger
 * batches of tiles are painted on another, both handing their results back by queued calls, so the
 * widget's state changes only on its own thread. Late results are known by an old token or
 * generation and dropped. A pane around the view adds projection buttons, a height range, a status
 * line and two lists whose rows lead to names and entities.
 */
#include "mapview/MapView.h"

#include "core/ParallelTasks.h"
#include "scan/EntityIndex.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace velmo {

namespace {

// Takes the colour packed as 0xRRGGBB and ignores bits above that: 0xff8000 gives red 255, green
// 128, blue 0.
QColor Rgb(std::uint32_t rgb, int alpha = 255) {
    return QColor(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff, alpha);
}

// A colour at `alpha` over the background, opaque: the painter draws
// opaque lines several times faster than translucent ones.
QColor OverBackground(std::uint32_t rgb, int alpha) {
    const QColor over = Rgb(rgb), under = Rgb(MapStyle::kBackground);
    // Adding 127 before dividing by 255 rounds to the nearest step instead of down. With alpha
    // 170, 255 over 0 gives (43350 + 127) / 255 = 170.
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

// Map text is bytes in no declared encoding. Latin-1 turns each byte into one character, so no
// name fails to decode.
QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// One wheel notch or one press of plus or minus. prefetchTiles() paints the levels one such step
// in and out, so the tiles made ahead fit only while zooming and prefetching share this value.
constexpr double kZoomStep = 1.25;

// The grid: minor lines, every eighth a major one, the axes.
void PaintGrid(QPainter& painter, const ViewTransform& view, double step) {
    // Screen y grows downwards and world v upwards, so the lowest world corner is at the bottom
    // left of the screen and the highest at the top right.
    const std::array<double, 2> low = view.ToWorld(0, view.height);
    const std::array<double, 2> high = view.ToWorld(view.width, 0);
    std::vector<QLineF> minor, major, axes;
    // Starts at the first multiple of the step inside the view: a left edge at -100 with step 64
    // gives ceil(-1.56) * 64 = -64. The axis is found by an exact comparison with 0, so the step's
    // multiples must add up without rounding, as powers of two do.
    for (double u = std::ceil(low[0] / step) * step; u <= high[0]; u += step) {
        const double x = view.ToScreen(u, 0)[0];
        // Rounded rather than cut off, since the division may land just under a whole number.
        // Lines left of the origin have negative numbers, and -8 % 8 is 0 too, so major lines go
        // on evenly across the axis.
        const long index = std::lround(u / step);
        (u == 0 ? axes : index % 8 == 0 ? major : minor).push_back(QLineF(x, 0, x, view.height));
    }
    for (double v = std::ceil(low[1] / step) * step; v <= high[1]; v += step) {
        const double y = view.ToScreen(0, v)[1];
        const long index = std::lround(v / step);
        (v == 0 ? axes : index % 8 == 0 ? major : minor).push_back(QLineF(0, y, view.width, y));
    }
    // Minor lines first and axes last, so that the stronger line wins where they cross. A pen of
    // width 0 is one pixel wide under any scaling of the painter.
    painter.setPen(QPen(Rgb(MapStyle::kGridMinor), 0));
    painter.drawLines(minor.data(), int(minor.size()));
    painter.setPen(QPen(Rgb(MapStyle::kGridMajor), 0));
    painter.drawLines(major.data(), int(major.size()));
    painter.setPen(QPen(Rgb(MapStyle::kAxis), 0));
    painter.drawLines(axes.data(), int(axes.size()));
}

// The grid's spacing in world units, at the bottom left.
void PaintGridText(QPainter& painter, const ViewTransform& view, double step) {
    // Painted once per view and not into the tiles, where the text would show up again in each of
    // them.
    painter.setPen(Rgb(MapStyle::kLabel, 140));
    painter.drawText(QPointF(6, view.height - 6), QStringLiteral("grid %1").arg(step));
}

// The part of the line from `a` to `b` inside the rectangle [low, high]
// on both axes; false when none is. The painter walks a line's whole
// length, so lines far longer than a tile are cut first.
bool ClipLine(QPointF& a, QPointF& b, double low, double highX, double highY) {
    // The kept part of the line runs from t0 to t1, as fractions of its length, and each of the
    // four edges may narrow it. From (-10, 5) to (10, 5) with low 0, the left edge has p = -20 and
    // q = -10, so t0 becomes 0.5 and the line starts at (0, 5).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - low, highX - a.x(), a.y() - low, highY - a.y()};
    for (int k = 0; k < 4; ++k) {
        // The line runs along this edge and never crosses it: it is wholly outside when q is
        // negative, otherwise the edge sets no limit. This also keeps the division below from
        // dividing by zero, and lets a line of no length through when its point is inside.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means that the line comes in over this edge, so it moves the start; a
        // positive one means that it goes out and moves the end. Once the start lies past the end,
        // nothing is left.
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are reckoned from the original start, so it is kept before `a` is moved. An end
    // that needs no cut keeps its exact coordinates.
    const QPointF start = a;
    if (t0 > 0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    if (t1 < 1)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// The outlines of the brushes and patches `frame` picked.
void PaintShapes(QPainter& painter, const MapScene& scene, const ViewTransform& view,
                 const Drawing& frame) {
    // There is no geometry until its reading has arrived. Until then a tile shows just the grid
    // and the marks.
    const MapGeometry* geometry = scene.Geometry();
    if (geometry == nullptr)
        return;
    std::vector<QLineF> lines;
    // Cut a little outside the picture, so that its edges draw as whole.
    constexpr double kMargin = 4;
    const auto add = [&](QPointF a, QPointF b) {
        if (ClipLine(a, b, -kMargin, view.width + kMargin, view.height + kMargin))
            lines.emplace_back(a, b);
    };
    // Taken out once for the many points below. With scale 2, centreU 100 and a width of 400, a
    // point at x = 150 lands at (150 - 100) * 2 + 200 = 300. The vertical sum is subtracted
    // because pixels grow downwards.
    const double s = view.scale, cu = view.centreU, cv = view.centreV;
    const double hw = view.width / 2, hh = view.height / 2;
    const auto screen = [&](const Point2& p) {
        return QPointF((p.x - cu) * s + hw, hh - (p.y - cv) * s);
    };
    // Lines of one kind share a pen, so they go to the painter in one call. Kinds with a higher
    // number are drawn over those before.
    for (std::size_t k = 0; k < kBrushKindCount; ++k) {
        lines.clear();
        for (const std::uint32_t b : frame.brushes[k]) {
            const std::span<const Point2> outline = geometry->Outline(b, view.projection);
            // The modulo joins the last point to the first and closes the outline. An empty
            // outline never enters the loop, so the modulo never sees zero.
            for (std::size_t i = 0; i < outline.size(); ++i)
                add(screen(outline[i]), screen(outline[(i + 1) % outline.size()]));
        }
        const BrushKind kind = static_cast<BrushKind>(k);
        painter.setPen(
            QPen(OverBackground(MapStyle::Brush(kind), kind == BrushKind::World ? 170 : 255), 0));
        painter.drawLines(lines.data(), int(lines.size()));
    }
    lines.clear();
    // The projection picks which two of x, y and z become the picture's axes; they index the small
    // array built for each point below.
    const int u = AxisU(view.projection), v = AxisV(view.projection);
    for (const std::uint32_t p : frame.patches) {
        const MapGeometry::Patch& patch = geometry->Patches()[p];
        const std::span<const Point3> points = geometry->PatchPoints(p);
        const auto at = [&](std::size_t r, std::size_t c) {
            // Points are stored with the height running fastest: in a patch 3 wide and 5 high, r =
            // 2 and c = 1 is point 2 * 5 + 1 = 11. Swapping the two would mix up rows in any patch
            // that isn't square.
            const Point3& q = points[r * patch.height + c];
            const float xyz[3] = {q.x, q.y, q.z};
            return screen(Point2{xyz[u], xyz[v]});
        };
        // The net of control points is drawn as straight lines, first along the height and then
        // along the width. Writing c + 1 < height instead of c < height - 1 keeps a height of 0
        // from wrapping round to a huge number.
        for (std::size_t r = 0; r < patch.width; ++r)
            for (std::size_t c = 0; c + 1 < patch.height; ++c)
                add(at(r, c), at(r, c + 1));
        for (std::size_t c = 0; c < patch.height; ++c)
            for (std::size_t r = 0; r + 1 < patch.width; ++r)
                add(at(r, c), at(r + 1, c));
    }
    painter.setPen(QPen(OverBackground(MapStyle::Brush(BrushKind::Other), 200), 0));
    painter.drawLines(lines.data(), int(lines.size()));
}

// The marks, smoothed unless they are drawn small.
void PaintMarks(QPainter& painter, const MapScene& scene, const ViewTransform& view,
                const std::vector<std::uint32_t>& drawn) {
    painter.setRenderHint(QPainter::Antialiasing, MarkSize(view.scale) > 0.5);
    const auto& marks = scene.Marks();
    for (const std::uint32_t m : drawn) {
        const Mark& mark = marks[m];
        const std::array<double, 2> screen =
            view.ToScreen(view.U(mark.x, mark.y, mark.z), view.V(mark.x, mark.y, mark.z));
        const QPointF at(screen[0], screen[1]);
        // The radius follows MarkSize() and not the scale itself. The rings, the hit test and
        // MarkReach() rest on the same function, so they stay in step with the marks.
        const double r = MapStyle::Radius(mark.kind) * MarkSize(view.scale);
        const QColor colour = Rgb(MapStyle::Mark(mark.kind), mark.centred ? 170 : 255);
        // Filled marks get a dark rim, which keeps neighbours of one colour apart; the others
        // carry their colour in the outline.
        if (MapStyle::Filled(mark.kind)) {
            painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
            painter.setBrush(colour);
        } else {
            painter.setPen(QPen(colour, 1.2));
            painter.setBrush(Qt::NoBrush);
        }
        // The shape's points are in units of the radius with y upwards, hence the minus below: (0,
        // 1) with r = 4 lands 4 pixels above the mark. A kind without points is a circle.
        const std::vector<std::array<double, 2>> shape = MapStyle::Shape(mark.kind);
        if (shape.empty()) {
            painter.drawEllipse(at, r, r);
        } else {
            QPolygonF polygon;
            for (const auto& p : shape)
                polygon << QPointF(at.x() + p[0] * r, at.y() - p[1] * r);
            painter.drawPolygon(polygon);
        }
    }
    // The painter goes on to other work after the marks, so brush and smoothing are put back for
    // it.
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// A label's y is the top of its text while drawText() takes the baseline, so the ascent is added.
// The font must be the one drawing() measured the names with, or the labels no longer fit the
// places picked for them.
void PaintLabels(QPainter& painter, const MapScene& scene, const std::vector<PlacedLabel>& labels,
                 const QFont& font) {
    painter.setPen(Rgb(MapStyle::kLabel));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const PlacedLabel& label : labels)
        painter.drawText(QPointF(label.x, label.y + metrics.ascent()),
                         Latin1(scene.Marks()[label.mark].name));
}

// The whole picture under the overlays at once, as export writes it.
void PaintBase(QPainter& painter, const MapScene* scene, const ViewTransform& view,
               const Drawing& frame, const QFont& font) {
    const QRectF area(0, 0, view.width, view.height);
    painter.fillRect(area, Rgb(MapStyle::kBackground));
    // Without a scene `frame` is empty and holds no usable grid step, so the hint is painted and
    // the grid left out.
    if (!scene) {
        painter.setPen(Rgb(MapStyle::kLabel, 160));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No map: Open Map shows it here"));
        return;
    }
    PaintGrid(painter, view, frame.gridStep);
    PaintGridText(painter, view, frame.gridStep);
    PaintShapes(painter, *scene, view, frame);
    PaintMarks(painter, *scene, view, frame.marks);
    PaintLabels(painter, *scene, frame.labels, font);
}

// Threads that paint tiles ahead give way to the one that answers the user.
void YieldToTheWindow() {
    // Linux keeps a nice value per thread, and the thread's own id limits the change to it. The
    // value is not raised again, so this must not run on the window's thread. The flag saves the
    // system call on later tiles.
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    }
}

// The radius in pixels within which a mark's picture lies.
double MarkReach(double scale) {
    // With a MarkSize() of 1 this is 8 pixels. PaintTile() picks marks that far outside its
    // square, so that a mark on a seam is painted in part by each tile it touches; too small a
    // reach would cut marks off at the seams.
    return 6 * MarkSize(scale) + 2;
}

// One tile of a level: the grid, the outlines and the marks in its square,
// `tile.width` pixels at `ratio` device pixels each, painted over `image`
// when it has the size (a tile no longer kept), else into a new one. It
// reads only what it is given, so that threads may paint tiles side by side.
QImage PaintTile(QImage image, const MapScene& scene, const ViewTransform& tile,
                 const ViewOptions& options, double ratio) {
    // Back to whole device pixels: a tile of 341.333 units at a ratio of 1.5 gives 512. Without
    // the rounding, the division's error could make it 511.
    const int pixels = int(std::lround(tile.width * ratio));
    if (image.width() != pixels || image.height() != pixels)
        image = QImage(pixels, pixels, QImage::Format_RGB32);
    // A reused image may carry the ratio of another screen. It has to be set before the painter
    // opens, since the painter takes its scale from it.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    // A reused image still shows its old tile and a new one has undefined pixels, so the whole
    // square is filled first.
    painter.fillRect(QRectF(0, 0, tile.width, tile.height), Rgb(MapStyle::kBackground));
    const Drawing shapes = PickShapes(scene, tile, options);
    PaintGrid(painter, tile, shapes.gridStep);
    PaintShapes(painter, scene, tile, shapes);
    Drawing marks;
    // Labels are placed for the view as a whole and painted over the tiles. With them turned off
    // here, the text measure can just return 0.
    ViewOptions unlabelled = options;
    unlabelled.labels = false;
    PickMarks(
        scene, tile, unlabelled, [](std::string_view) { return 0.0; }, 0, MarkReach(tile.scale),
        marks);
    PaintMarks(painter, scene, tile, marks.marks);
    // The painter must let go of the image before it is handed out.
    painter.end();
    return image;
}

} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapView"));
    setFocusPolicy(Qt::StrongFocus);
    // Move events then come without a button held, which mouseMoveEvent() needs for hovering.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so paintEvent() has to cover all of it each
    // time: with the background fill, or with a full set of tiles.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
}

// Both kinds of thread hold `this` to post their results, so they must end before the object does.
// Results already posted but not yet delivered are discarded with the receiver.
MapView::~MapView() {
    for (auto& [token, reader] : readers_)
        reader.join();
    if (tileJob_.joinable())
        tileJob_.join();
}

void MapView::setMap(std::shared_ptr<const void> owner, std::string_view bytes,
                     const EntityIndex& index) {
    // Geometry still being read for the map before arrives with the old number, and
    // geometryArrived() drops it.
    ++token_;
    scene_ = std::make_shared<MapScene>(index);
    // `bytes_` is only a view; `owner_` keeps the memory behind it alive.
    owner_ = std::move(owner);
    bytes_ = bytes;
    // Reading starts at once if the view is visible, otherwise in showEvent(), so a map that is
    // never looked at costs no reading.
    geometryWanted_ = true;
    fitted_ = false;
    autoFit_ = true;
    // Route, problems and the lit entity belong to the old map's entity numbers. Callers therefore
    // set them after the map, not before.
    overlays_ = Overlays();
    hovered_ = -1;
    pictureChanged();
    if (isVisible())
        startGeometry();
    fit();
}

// Work under way is not stopped. The new token here and the new generation from pictureChanged()
// make its results be dropped when they come in.
void MapView::clearMap() {
    ++token_;
    scene_.reset();
    owner_.reset();
    bytes_ = {};
    geometryWanted_ = false;
    overlays_ = Overlays();
    hovered_ = -1;
    pictureChanged();
    changed();
}

bool MapView::geometryReady() const {
    return scene_ && scene_->Geometry() != nullptr;
}

QString MapView::skippedText() const {
    // Empty while there is no geometry and when nothing was skipped. One brush and three patches
    // give "1 brush could not be drawn; 3 patches could not be drawn".
    if (!geometryReady())
        return {};
    const MapGeometry::Skipped& skipped = scene_->Geometry()->skipped();
    QStringList parts;
    if (skipped.brushes)
        parts << QStringLiteral("%1 brush%2 could not be drawn")
                     .arg(skipped.brushes)
                     .arg(skipped.brushes == 1 ? "" : "es");
    if (skipped.patches)
        parts << QStringLiteral("%1 patch%2 could not be drawn")
                     .arg(skipped.patches)
                     .arg(skipped.patches == 1 ? "" : "es");
    return parts.join(QStringLiteral("; "));
}

void MapView::startGeometry() {
    // Both setMap() and each showing of the widget lead here; the flag lets one reading start per
    // map.
    if (!geometryWanted_)
        return;
    geometryWanted_ = false;
    const unsigned token = token_;
    // A reading of an earlier map goes on; what it gives is dropped.
    readers_.emplace_back(
        token, std::thread([this, token, owner = owner_, bytes = bytes_] {
            // The thread has its own share of the owner, so the bytes last until it is done even
            // if another map is set meanwhile. It touches no member of the view, and uses `this`
            // only as the address of the queued call.
            auto geometry = std::make_shared<const MapGeometry>(MapGeometry::Read(bytes));
            QMetaObject::invokeMethod(
                this, [this, token, geometry] { geometryArrived(token, geometry); },
                Qt::QueuedConnection);
        }));
}

void MapView::geometryArrived(unsigned token, std::shared_ptr<const MapGeometry> geometry) {
    // Its thread has ended or is ending.
    std::erase_if(readers_, [token](std::pair<unsigned, std::thread>& reader) {
        if (reader.first != token)
            return false;
        // Joining takes hardly any time, as posting this call was the thread's last act. It has to
        // be done even for a stale token, since destroying a thread that wasn't joined ends the
        // program.
        reader.second.join();
        return true;
    });
    if (token != token_ || !scene_)
        return;
    // Threads may still paint tiles of the scene without the geometry: it
    // stays as it is, and the view goes on with a copy that has it.
    auto scene = std::make_shared<MapScene>(*scene_);
    // Only the fresh copy is written to, before it becomes `scene_`; tile threads keep the older
    // scene through their own shared pointer.
    scene->SetGeometry(std::move(geometry));
    scene_ = std::move(scene);
    // The tiles kept so far lack the outlines, so they go. The new generation also turns away
    // those still being painted.
    pictureChanged();
    if (autoFit_)
        fit();
    changed();
    emit geometryRead();
}

// Size comes from the widget, whatever the given transform says. Automatic fitting ends here, or
// the next resize or the arriving geometry would undo the position.
void MapView::setTransform(const ViewTransform& transform) {
    transform_ = transform;
    transform_.width = width();
    transform_.height = height();
    fitted_ = true;
    autoFit_ = false;
    changed();
}

void MapView::setOptions(const ViewOptions& options) {
    // The slice decides which outlines and marks the tiles hold; so does
    // whether lights show.
    if (options.slice != options_.slice || options.lights != options_.lights ||
        (options.slice && (options.low != options_.low || options.high != options_.high)))
        pictureChanged();
    // Stored after the comparison above, which needs the old values. With the slice off in both,
    // new heights leave the tiles alone; labels are not in the tiles, so they need just changed().
    options_ = options;
    changed();
}

void MapView::setProjection(Projection projection) {
    if (transform_.projection == projection)
        return;
    transform_.projection = projection;
    // A tile's id has level, column and row but no projection, so tiles of the old one would be
    // taken for the new.
    pictureChanged();
    fit();
}

// Leaves autoFit_ as it is: after a pan, the Home key fits the map once, but later resizes don't
// fit it again.
void MapView::fit() {
    transform_.width = width();
    transform_.height = height();
    if (scene_)
        transform_.Fit(scene_->Bounds());
    // Set before changed(), because a listener of viewChanged that leads back to drawing() would
    // otherwise call fit() again without end.
    fitted_ = true;
    changed();
}

// Drops the tiles but keeps some of their images for spareTile(), which saves allocating them
// anew. The levels go too, so paintStandIn() finds nothing outdated to stretch; nextLevel_ keeps
// counting, so an old level's id is not given out again.
void MapView::pictureChanged() {
    ++generation_;
    for (auto& [id, tile] : tiles_)
        if (spares_.size() < kSpareTiles)
            spares_.push_back(std::move(tile.image));
    tiles_.clear();
    levels_.clear();
}

void MapView::dropPictureCache() {
    pictureChanged();
    update();
}

// Counts the tiles in use only, not the spare images or the stored rings.
std::size_t MapView::cacheBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, tile] : tiles_)
        bytes += std::size_t(tile.image.sizeInBytes());
    return bytes;
}

// The marks and labels are not picked here but at the next drawing(), so several changes before a
// paint cost one pick.
void MapView::changed() {
    drawingValid_ = false;
    update();
    emit viewChanged();
}

// Gives the marks, labels and grid step for the present view and keeps them until changed().
// Outlines are not in it: tiles and exports pick theirs with PickShapes(). The reference is to a
// member whose contents a later call may replace.
const Drawing& MapView::drawing() {
    // Comes before the test of drawingValid_, because fit() clears that flag.
    if (!fitted_ && scene_)
        fit();
    if (!drawingValid_) {
        transform_.width = width();
        transform_.height = height();
        drawing_ = Drawing();
        if (scene_) {
            const QFontMetricsF metrics(font());
            drawing_.gridStep = GridStep(transform_.scale);
            PickMarks(
                *scene_, transform_, options_,
                [&](std::string_view name) { return metrics.horizontalAdvance(Latin1(name)); },
                metrics.height(), 5 * MarkSize(transform_.scale), drawing_);
        }
        drawingValid_ = true;
    }
    return drawing_;
}

QPointF MapView::Screen(const Mark& mark) const {
    const std::array<double, 2> at = transform_.ToScreen(transform_.U(mark.x, mark.y, mark.z),
                                                         transform_.V(mark.x, mark.y, mark.z));
    return QPointF(at[0], at[1]);
}

// Empty without a scene or when the entity has no mark. A position may well lie outside the
// widget; callers that care check it themselves.
std::optional<QPointF> MapView::markPosition(std::size_t entity) const {
    if (!scene_)
        return std::nullopt;
    const int m = scene_->MarkOf(entity);
    if (m < 0)
        return std::nullopt;
    return Screen(scene_->Marks()[static_cast<std::size_t>(m)]);
}

void MapView::paintOverlays(QPainter& painter) {
    if (!scene_)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto& marks = scene_->Marks();
    // Problems: a ring in the severity's colour.
    std::vector<MarkSeverity> severities(scene_->EntityCount(), MarkSeverity::None);
    // An entity with several problems shows the gravest, which relies on MarkSeverity being
    // ordered from None upwards. Entities beyond the scene's count are ignored.
    for (const EntityProblem& problem : overlays_.problems)
        if (problem.entity < severities.size())
            severities[problem.entity] = std::max(severities[problem.entity], problem.severity);
    // Thousands of antialiased strokes would hold the window up for tens of
    // milliseconds: each ring is drawn once per colour, size and eighth of a
    // pixel where it falls, and copied to its marks wherever the painter only
    // moves and scales.
    const QTransform device = painter.deviceTransform();
    // A stored ring fits only if the painter doesn't rotate or shear and scales both axes alike,
    // as on a screen with a device ratio of 2. Otherwise each ring is stroked directly.
    const bool stamp =
        device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0;
    for (const std::uint32_t m : drawing().marks) {
        const Mark& mark = marks[m];
        if (mark.entity >= severities.size() || severities[mark.entity] == MarkSeverity::None)
            continue;
        // Three pixels outside the mark's own edge, so that the ring doesn't hide it.
        const double r = MapStyle::Radius(mark.kind) * MarkSize(transform_.scale) + 3;
        if (!stamp) {
            painter.setPen(QPen(Rgb(MapStyle::Problem(severities[mark.entity])), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(Screen(mark), r, r);
            continue;
        }
        const double scale = device.m11();
        const QPointF at = device.map(Screen(mark));
        double x = std::floor(at.x()), y = std::floor(at.y());
        // The fraction is rounded to eighths and may reach a whole pixel: at x = 10.97 the floor
        // is 10 and 0.97 * 8 rounds to 8. Then 8 % 8 picks the ring without offset, and 8 / 8
        // below moves it on to pixel 11.
        const int eighthX = int(std::lround((at.x() - x) * 8));
        const int eighthY = int(std::lround((at.y() - y) * 8));
        const QImage& ring =
            ringImage(severities[mark.entity], r * scale, 1.5 * scale, eighthX % 8, eighthY % 8);
        // The ring is centred in its image, so half the image's size leads from the centre to the
        // corner that drawImage() wants.
        x += eighthX / 8 - ring.width() / 2;
        y += eighthY / 8 - ring.height() / 2;
        // Back to the painter's coordinates, on whole device pixels.
        painter.drawImage(QRectF(device.inverted().map(QPointF(x, y)),
                                 QSizeF(ring.width() / scale, ring.height() / scale)),
                          ring);
    }
    // The route: numbered arrows from the character to each marker in turn.
    if (overlays_.route.character) {
        std::optional<QPointF> from = markPosition(*overlays_.route.character);
        int number = 0;
        for (const RouteStep& step : overlays_.route.steps) {
            ++number;
            const std::optional<QPointF> to =
                step.entity ? markPosition(*step.entity) : std::nullopt;
            // With no mark for the character, the first step that has one becomes the start and
            // gets no arrow. Its number is still used up, so later arrows keep their place in the
            // script's order.
            if (!from) {
                if (to)
                    from = to;
                continue;
            }
            // A step without a place gets a dashed stub from the last known one. Its height goes
            // by number: 34 pixels up for step 1, 48 for step 2, 20 for step 3, so neighbouring
            // stubs don't cover each other.
            QPointF end = to ? *to : *from + QPointF(40, -20 - 14 * (number % 3));
            const QLineF line(*from, end);
            QPen pen(Rgb(to ? MapStyle::kRoute : MapStyle::kMissing), 2);
            if (!to)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(line);
            // A line of no length has no direction to take a unit vector from, as when two steps
            // in turn name the same entity.
            if (line.length() > 1) {
                const QLineF back = QLineF(end, *from).unitVector();
                const QPointF direction = back.p2() - back.p1();
                const QPointF side(-direction.y(), direction.x());
                // `direction` points back along the line. The tip stops 6 pixels short of a real
                // mark to leave it visible; the head is 9 pixels long and 8 wide.
                const QPointF tip = end + direction * (to ? 6 : 0);
                QPolygonF head;
                head << tip << tip + direction * 9 + side * 4 << tip + direction * 9 - side * 4;
                painter.setBrush(pen.color());
                painter.setPen(Qt::NoPen);
                painter.drawPolygon(head);
                painter.setBrush(Qt::NoBrush);
            }
            const QString text = to ? QString::number(number)
                                    : QStringLiteral("%1 %2?").arg(number).arg(Latin1(step.name));
            // On a dark box, to read over outlines and labels.
            const QPointF at = line.pointAt(0.5) + QPointF(4, -4);
            const QRectF box = QFontMetricsF(painter.font()).boundingRect(text).translated(at);
            painter.fillRect(box.adjusted(-2, -1, 2, 1), Rgb(MapStyle::kBackground, 210));
            painter.setPen(Rgb(to ? MapStyle::kRoute : MapStyle::kMissing));
            painter.drawText(at, text);
            // `from` moves on only to real places, so the next arrow starts at the last mark found
            // and not at the end of a stub.
            if (to)
                from = to;
        }
    }
    // The lit mark, and the one under the mouse.
    for (const auto& [entity, width] :
         {std::pair<std::optional<std::size_t>, double>{overlays_.lit, 2.0},
          std::pair<std::optional<std::size_t>, double>{
              hovered_ >= 0 ? std::optional<std::size_t>(std::size_t(hovered_)) : std::nullopt,
              1.0}}) {
        if (!entity)
            continue;
        const std::optional<QPointF> at = markPosition(*entity);
        if (!at)
            continue;
        // The width tells the two apart: 2 is the lit mark, opaque, and 1 the hovered one,
        // fainter. One entity can be both and then gets both circles.
        painter.setPen(QPen(Rgb(MapStyle::kLit, width > 1 ? 255 : 150), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*at, 10, 10);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// The caller must be done with the returned image before the next call, which may empty the store.
const QImage& MapView::ringImage(MarkSeverity severity, double radius, double penWidth, int eighthX,
                                 int eighthY) {
    // Doubles are compared exactly here. That works because marks of one kind at one zoom get
    // their radius from the same sum; a new zoom gives new keys.
    const auto key = std::tuple(int(severity), radius, penWidth, eighthX, eighthY);
    if (const auto found = rings_.find(key); found != rings_.end())
        return found->second;
    // Those of other zoom levels go.
    if (rings_.size() >= 1024)
        rings_.clear();
    // Room for the radius, half the pen, a shift of up to 7/8 pixel and the smoothed rim. Radius 8
    // with pen 1.5 gives ceil(8.75) + 2 = 11, an image of 22 by 22 pixels.
    const int half = int(std::ceil(radius + penWidth / 2)) + 2;
    QImage image(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Rgb(MapStyle::Problem(severity)), penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(half + eighthX / 8.0, half + eighthY / 8.0), radius, radius);
    painter.end();
    return rings_.emplace(key, std::move(image)).first->second;
}

void MapView::paintEvent(QPaintEvent*) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    bool exact = true;
    if (!scene_) {
        PaintBase(painter, nullptr, transform_, Drawing(), font());
    } else {
        // Must come before paintTiles(): it may fit the map, and it brings the transform's width
        // and height up to date, which the tiles are laid out by.
        const Drawing& frame = drawing();
        exact = paintTiles(painter);
        PaintGridText(painter, transform_, frame.gridStep);
        PaintLabels(painter, *scene_, frame.labels, font());
    }
    paintOverlays(painter);
    if (hasFocus()) {
        painter.setPen(QPen(Rgb(MapStyle::kAxis), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    lastPaintMs_ = double(timer.nsecsElapsed()) / 1e6;
    // Raised after painting, so tiles painted or shown in this frame carry the number that
    // evictTiles() compared with.
    ++frames_;
    if (!exact)
        ++standInFrames_;
    // Frames with gaps start no prefetch, as the missing tiles come first. The zero timer runs it
    // after this event, so it doesn't add to the paint.
    if (exact && geometryReady()) {
        ++geometryFrames_;
        // Once the frame is whole, the levels a wheel's notch goes to next.
        if (!tileJobRunning_)
            QTimer::singleShot(0, this, &MapView::prefetchTiles);
    }
}

// The reference points into a vector that the next call may grow or prune, so callers copy the
// level. They must also go on with its scale rather than their own, which may differ in the last
// digits.
const MapView::Level& MapView::levelOf(double scale) {
    // Zooming in and out again comes back to the scale within rounding.
    for (const Level& level : levels_)
        if (std::abs(level.scale - scale) <= scale * 1e-9)
            return level;
    const unsigned id = nextLevel_++;
    levels_.push_back({id, scale});
    // Levels whose tiles have all gone are forgotten.
    if (levels_.size() > 64)
        std::erase_if(levels_, [this, id](const Level& level) {
            // Ids sort by level first, so the smallest column and row lead to the level's first
            // tile, if it has one. The level just added has no tiles yet and is spared by its id.
            const auto first = tiles_.lower_bound({level.id, INT64_MIN, INT64_MIN});
            return level.id != id && (first == tiles_.end() || first->first.level != level.id);
        });
    return levels_.back();
}

// In the widget's units, not device pixels: at a ratio of 2 a tile is kTilePixels / 2 wide and
// still holds kTilePixels real ones.
double MapView::tileSize() const {
    return kTilePixels / tileRatio_;
}

std::size_t MapView::tileCost(const std::vector<PendingTile>& tiles) const {
    if (tiles.empty())
        return 0;
    // Everything inside the tiles' bounds, at most: each outline, each
    // patch as four, each mark as eight.
    const int u = AxisU(transform_.projection), v = AxisV(transform_.projection);
    // Starts inside out, so that the first tile sets all four bounds.
    double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
    for (const PendingTile& tile : tiles) {
        const std::array<double, 2> low = tile.view.ToWorld(0, tile.view.height);
        const std::array<double, 2> high = tile.view.ToWorld(tile.view.width, 0);
        u0 = std::min(u0, low[0]);
        v0 = std::min(v0, low[1]);
        u1 = std::max(u1, high[0]);
        v1 = std::max(v1, high[1]);
    }
    const auto inside = [&](const Box3& box) {
        return box.max[u] >= u0 && box.min[u] <= u1 && box.max[v] >= v0 && box.min[v] <= v1;
    };
    // Each test counts as 0 or 1. The slice is not looked at, so with one set the estimate can
    // come out too high and send work to the thread that would have been quick here.
    std::size_t cost = 0;
    if (const MapGeometry* geometry = scene_->Geometry()) {
        for (const MapGeometry::Brush& brush : geometry->Brushes())
            cost += inside(brush.bounds);
        for (const MapGeometry::Patch& patch : geometry->Patches())
            cost += 4 * inside(patch.bounds);
    }
    for (const Mark& mark : scene_->Marks()) {
        const double mu = transform_.U(mark.x, mark.y, mark.z);
        const double mv = transform_.V(mark.x, mark.y, mark.z);
        cost += 8 * (mu >= u0 && mu <= u1 && mv >= v0 && mv <= v1);
    }
    return cost;
}

bool MapView::paintTiles(QPainter& painter) {
    // The window may have moved to a screen with another ratio, where the kept tiles have the
    // wrong number of pixels. Raising the generation also refuses those still being painted for
    // the old one.
    if (tileRatio_ != devicePixelRatioF()) {
        pictureChanged();
        tileRatio_ = devicePixelRatioF();
    }
    const Level level = levelOf(transform_.scale);
    // The tiles were laid out at the level's scale, so positions are worked out with exactly that
    // one and not the nearly equal scale of the view.
    ViewTransform view = transform_;
    view.scale = level.scale;
    const double size = tileSize();
    const TileSpan span = TilesInView(view, size);
    std::vector<PendingTile> missing;
    for (std::int64_t row = span.firstRow; row < span.endRow; ++row)
        for (std::int64_t column = span.firstColumn; column < span.endColumn; ++column) {
            const auto found = tiles_.find({level.id, column, row});
            if (found == tiles_.end())
                missing.push_back({{level.id, column, row}, TileView(view, column, row, size)});
            else
                found->second.used = frames_;
        }
    if (!missing.empty()) {
        if (tileCost(missing) < kSyncCost) {
            // Little to paint: at once, on this thread.
            for (const PendingTile& tile : missing)
                tiles_[tile.id] = {PaintTile(spareTile(), *scene_, tile.view, options_, tileRatio_),
                                   frames_};
            missing.clear();
        } else if (!tileJobRunning_) {
            // Nothing starts while a job runs, and these tiles are not queued. When the job ends,
            // tilesArrived() asks for a repaint, which comes back here with whatever is missing by
            // then.
            startTiles(std::move(missing), false);
        }
    }
    // Looked up afresh, since tiles painted above on this thread count as present.
    bool exact = true;
    for (std::int64_t row = span.firstRow; row < span.endRow && exact; ++row)
        for (std::int64_t column = span.firstColumn; column < span.endColumn && exact; ++column)
            exact = tiles_.count({level.id, column, row}) > 0;
    // Stretched tiles of another level may not reach everywhere, so the background goes down
    // first. Tiles of the right level are then drawn over both.
    if (!exact) {
        painter.fillRect(rect(), Rgb(MapStyle::kBackground));
        paintStandIn(painter, span, level);
    }
    for (std::int64_t row = span.firstRow; row < span.endRow; ++row)
        for (std::int64_t column = span.firstColumn; column < span.endColumn; ++column) {
            const auto found = tiles_.find({level.id, column, row});
            if (found != tiles_.end())
                painter.drawImage(QPointF(span.originX + double(column) * size,
                                          span.originY + double(row) * size),
                                  found->second.image);
        }
    // In a large window three times the view's own tiles may exceed the fixed budget; the larger
    // number applies, so neighbouring tiles aren't dropped at each paint.
    evictTiles(std::max(kTileBudget, 3 * span.Count()));
    return exact;
}

void MapView::paintStandIn(QPainter& painter, const TileSpan& span, const Level& level) {
    // The level shown last before this one, if its tiles are still kept.
    std::uint64_t latest = 0;
    std::optional<Level> other;
    for (const auto& [id, tile] : tiles_) {
        if (id.level == level.id || (other && tile.used <= latest))
            continue;
        for (const Level& candidate : levels_)
            if (candidate.id == id.level) {
                latest = tile.used;
                other = candidate;
            }
    }
    if (!other)
        return;
    // A tile of the other level covers the same piece of the world, now k times as large: from
    // scale 1 to 1.25, one of 256 pixels is drawn at 320. Tiles of all levels are counted from the
    // world's origin, so the span's origin serves here unchanged.
    const double k = level.scale / other->scale;
    const double size = tileSize() * k;
    for (auto found = tiles_.lower_bound({other->id, INT64_MIN, INT64_MIN});
         found != tiles_.end() && found->first.level == other->id; ++found) {
        const QRectF target(span.originX + double(found->first.column) * size,
                            span.originY + double(found->first.row) * size, size, size);
        if (target.intersects(QRectF(rect())))
            painter.drawImage(target, found->second.image);
    }
}

void MapView::prefetchTiles() {
    // Tiles painted before the geometry arrives would be thrown away with it, so there is no
    // painting ahead until then.
    if (tileJobRunning_ || !geometryReady() || !isVisible())
        return;
    // The next level in covers no more than the view does now; the next
    // level out, the view grown by a step's worth on every side.
    const std::array<double, 2> low = transform_.ToWorld(0, transform_.height);
    const std::array<double, 2> high = transform_.ToWorld(transform_.width, 0);
    const double spanU = high[0] - low[0], spanV = high[1] - low[1];
    const double size = tileSize();
    std::vector<PendingTile> wanted;
    // The ring of tiles around the view, for a drag.
    {
        const Level level = levelOf(transform_.scale);
        ViewTransform view = transform_;
        view.scale = level.scale;
        const TileSpan span = TilesInView(view, size);
        // endRow and endColumn are one past the last tile in view, so going up to and including
        // them adds one tile on that side, like the -1 on the other.
        for (std::int64_t row = span.firstRow - 1; row <= span.endRow; ++row)
            for (std::int64_t column = span.firstColumn - 1; column <= span.endColumn; ++column)
                if (!tiles_.count({level.id, column, row}))
                    wanted.push_back({{level.id, column, row}, TileView(view, column, row, size)});
    }
    for (const double factor : {kZoomStep, 1 / kZoomStep}) {
        const double scale = transform_.scale * factor;
        if (scale < ViewTransform::kMinScale || scale > ViewTransform::kMaxScale)
            continue;
        // Zooming out keeps the point under the mouse in place, so the view may grow wholly to one
        // side. A view 1000 units wide becomes 1250 wide and can reach 250 past either edge, which
        // is 0.25 of its span.
        const double grow = factor < 1 ? (kZoomStep - 1) : 0;
        const double u0 = low[0] - spanU * grow, u1 = high[0] + spanU * grow;
        const double v0 = low[1] - spanV * grow, v1 = high[1] + spanV * grow;
        const Level level = levelOf(scale);
        ViewTransform view = transform_;
        view.scale = level.scale;
        // Rows count downwards while v grows upwards, so the sign is turned and the top edge v1
        // gives the first row. With floor, v1 = 100 at scale 2 and size 256 gives floor(-0.78) =
        // -1.
        for (auto row = std::int64_t(std::floor(-v1 * level.scale / size));
             row <= std::int64_t(std::floor(-v0 * level.scale / size)); ++row)
            for (auto column = std::int64_t(std::floor(u0 * level.scale / size));
                 column <= std::int64_t(std::floor(u1 * level.scale / size)); ++column)
                if (!tiles_.count({level.id, column, row}))
                    wanted.push_back({{level.id, column, row}, TileView(view, column, row, size)});
    }
    // Only when the tiles kept can hold them beside the view's own.
    if (wanted.empty() || wanted.size() + 2 * TilesInView(transform_, size).Count() > kTileBudget)
        return;
    startTiles(std::move(wanted), true);
}

void MapView::startTiles(std::vector<PendingTile> tiles, bool ahead) {
    // A thread object has to be joined before another is assigned to it, or the program ends.
    // Callers start a job only when none is running, so this doesn't hold up the window.
    if (tileJob_.joinable())
        tileJob_.join();
    tileJobRunning_ = true;
    // The scene is no longer changed once its geometry is there.
    std::vector<QImage> spares;
    // The spares are taken out here because `spares_` belongs to the widget's thread. Each task
    // gets an image of its own, empty when none is left.
    for (std::size_t k = 0; k < tiles.size(); ++k)
        spares.push_back(spareTile());
    // The job works on its own copies and a share of the scene, so a new map or new options can't
    // change what it reads. The generation goes along to tell later whether its tiles still fit.
    tileJob_ = std::thread([this, scene = scene_, options = options_, ratio = tileRatio_,
                            generation = generation_, tiles = std::move(tiles),
                            spares = std::move(spares), ahead]() mutable {
        std::vector<std::pair<TileId, QImage>> painted(tiles.size());
        // Results have one slot per tile, set up beforehand, so tasks write side by side without a
        // lock.
        RunTasks(tiles.size(), ahead ? kAheadThreads : 0, [&](std::size_t k) {
            if (ahead)
                YieldToTheWindow();
            painted[k] = {tiles[k].id,
                          PaintTile(std::move(spares[k]), *scene, tiles[k].view, options, ratio)};
        });
        QMetaObject::invokeMethod(
            this,
            [this, generation, painted = std::move(painted)]() mutable {
                tilesArrived(generation, std::move(painted));
            },
            Qt::QueuedConnection);
    });
}

void MapView::tilesArrived(unsigned generation, std::vector<std::pair<TileId, QImage>> tiles) {
    // The thread that painted them has ended or is ending.
    tileJob_.join();
    tileJobRunning_ = false;
    // An equal generation means that scene, options and pixel ratio are still those the tiles were
    // painted for. Tiles of a level forgotten meanwhile are left out, as no lookup would find them
    // again. The others count as used in the coming frame, so they aren't evicted before they are
    // shown.
    if (generation == generation_)
        for (auto& [id, image] : tiles)
            if (std::any_of(levels_.begin(), levels_.end(),
                            [&](const Level& known) { return known.id == id.level; }))
                tiles_[id] = {std::move(image), frames_};
    // Needed even when the tiles were dropped: the repaint is what starts a job for those still
    // missing.
    update();
}

void MapView::evictTiles(std::size_t budget) {
    while (tiles_.size() > budget) {
        // Looks through all tiles for the one unused the longest, once per tile removed. If even
        // that one belongs to the current frame, so do the rest, and the budget is exceeded
        // instead.
        auto oldest = tiles_.end();
        for (auto at = tiles_.begin(); at != tiles_.end(); ++at)
            if (oldest == tiles_.end() || at->second.used < oldest->second.used)
                oldest = at;
        // Tiles the frame shows stay.
        if (oldest->second.used >= frames_)
            return;
        if (spares_.size() < kSpareTiles)
            spares_.push_back(std::move(oldest->second.image));
        tiles_.erase(oldest);
    }
}

// The image may still show an old tile and have another size. PaintTile() checks the size and
// paints over the contents; an empty image makes it allocate one.
QImage MapView::spareTile() {
    if (spares_.empty())
        return QImage();
    QImage image = std::move(spares_.back());
    spares_.pop_back();
    return image;
}

// Painted without tiles, at the widget's size in logical pixels. drawing() has no outlines, so
// PickShapes() supplies them and the marks and labels are copied in.
QImage MapView::renderImage() {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    Drawing frame;
    if (scene_) {
        frame = PickShapes(*scene_, transform_, options_);
        const Drawing& marks = drawing();
        frame.marks = marks.marks;
        frame.labels = marks.labels;
    }
    PaintBase(painter, scene_.get(), transform_, frame, font());
    paintOverlays(painter);
    return image;
}

std::string MapView::svg() {
    if (!scene_)
        return WriteSvg(MapScene(), transform_, Drawing(), overlays_, 12);
    Drawing frame = PickShapes(*scene_, transform_, options_);
    const Drawing& marks = drawing();
    frame.marks = marks.marks;
    frame.labels = marks.labels;
    return WriteSvg(*scene_, transform_, frame, overlays_, QFontMetricsF(font()).height());
}

// Returns an empty string on success and a message otherwise. A name that doesn't end in .svg, in
// either case of letters, is written as PNG whatever its ending.
QString MapView::exportTo(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const std::string text = svg();
        QFile file(path);
        // QFile buffers its writes, so a full disk may only show at the flush; without it the
        // export could report success too early.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
            return file.errorString();
        return {};
    }
    if (!renderImage().save(path, "PNG"))
        return QStringLiteral("The picture could not be written to \"%1\".").arg(path);
    return {};
}

// Gives the entity's number, not the mark's, or -1. Only marks picked for the current view are
// tried, so one hidden by the slice can't be hit. At a MarkSize() of 1 the reach is 7 pixels.
int MapView::entityAt(QPoint point) {
    if (!scene_)
        return -1;
    const int m = HitMark(*scene_, transform_, drawing().marks, point.x(), point.y(),
                          3 + 4 * MarkSize(transform_.scale));
    return m < 0 ? -1 : int(scene_->Marks()[std::size_t(m)].entity);
}

void MapView::lightEntity(std::size_t entity) {
    overlays_.lit = entity;
    if (const std::optional<QPointF> at = markPosition(entity)) {
        // The view moves only if the mark is outside the widget or within 20 pixels of its edge.
        // An entity without a mark stays lit but nothing is drawn for it.
        if (!rect().adjusted(20, 20, -20, -20).contains(at->toPoint())) {
            const Mark& mark = scene_->Marks()[std::size_t(scene_->MarkOf(entity))];
            transform_.centreU = transform_.U(mark.x, mark.y, mark.z);
            transform_.centreV = transform_.V(mark.x, mark.y, mark.z);
            fitted_ = true;
            autoFit_ = false;
            changed();
            return;
        }
    }
    update();
}

void MapView::clearLight() {
    overlays_.lit.reset();
    update();
}

void MapView::showRoute(const Route& route) {
    overlays_.route = route;
    // A route wholly out of view is brought in: its first place to the
    // middle.
    std::vector<QPointF> places;
    if (route.character)
        if (const std::optional<QPointF> at = markPosition(*route.character))
            places.push_back(*at);
    for (const RouteStep& step : route.steps)
        if (step.entity)
            if (const std::optional<QPointF> at = markPosition(*step.entity))
                places.push_back(*at);
    const QRect inside = rect().adjusted(20, 20, -20, -20);
    if (!places.empty() && std::none_of(places.begin(), places.end(), [&](const QPointF& at) {
            return inside.contains(at.toPoint());
        })) {
        // Pans by the distance from the first place to the middle: with a place at (900, 100) in a
        // widget of 800 by 600, by -500 and 200. The character comes first in the list if it has a
        // mark.
        transform_.Pan(width() / 2.0 - places.front().x(), height() / 2.0 - places.front().y());
        fitted_ = true;
        autoFit_ = false;
        changed();
        return;
    }
    update();
}

void MapView::clearRoute() {
    overlays_.route = Route();
    update();
}

void MapView::setProblems(std::vector<EntityProblem> problems) {
    overlays_.problems = std::move(problems);
    update();
}

void MapView::resizeEvent(QResizeEvent*) {
    // The centre stays; until the user moves the picture, it fits the map.
    if ((!fitted_ || autoFit_) && scene_)
        fit();
    changed();
}

// Picks up the reading that setMap() put off while the view was hidden; later showings of the same
// map do nothing.
void MapView::showEvent(QShowEvent*) {
    startGeometry();
}

void MapView::zoomBy(double factor, QPointF at) {
    autoFit_ = false;
    transform_.ZoomAt(at.x(), at.y(), factor);
    changed();
}

void MapView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Any button starts a press and can drag; mouseReleaseEvent() lets only the left one click.
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position().toPoint();
    lastDrag_ = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) {
        // A hand that shakes by up to 3 pixels still clicks. The first move is measured from the
        // press, as lastDrag_ was set there, so the picture doesn't lag behind by the threshold.
        if (!dragging_ && (event->position().toPoint() - pressAt_).manhattanLength() > 3)
            dragging_ = true;
        if (dragging_) {
            const QPointF delta = event->position() - lastDrag_;
            lastDrag_ = event->position();
            transform_.Pan(delta.x(), delta.y());
            autoFit_ = false;
            changed();
        }
        return;
    }
    const int entity = entityAt(event->position().toPoint());
    // The signal goes out only when the entity changes, with -1 for none. While a button is held
    // the method has already returned, so hovering stands still during a drag.
    if (entity != hovered_) {
        hovered_ = entity;
        setCursor(entity >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
        emit markHovered(entity);
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out before the flags are cleared on the next line.
    const bool click = pressed_ && !dragging_;
    pressed_ = dragging_ = false;
    if (!click || event->button() != Qt::LeftButton)
        return;
    const int entity = entityAt(event->position().toPoint());
    if (entity < 0)
        return;
    // Set directly instead of through lightEntity(), which could move the picture under the mouse
    // when the mark is close to the edge.
    overlays_.lit = std::size_t(entity);
    update();
    emit markClicked(std::size_t(entity));
}

void MapView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units. Finer devices send parts of it: 30 units give 1.25 to the
    // power 0.25, about 1.057.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(kZoomStep, steps), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    const QPointF mouse = mapFromGlobal(QCursor::pos());
    // Zooming by key keeps the point under the mouse in place if the mouse is over the view, else
    // the middle.
    const QPointF at = rect().contains(mouse.toPoint()) ? mouse : QPointF(rect().center());
    const double stepX = width() / 8.0, stepY = height() / 8.0;
    switch (event->key()) {
    case Qt::Key_Left:
        // The picture moves right so that more of its left side comes into view. The four arrow
        // keys leave the switch by break and share the two lines after it; the other keys return,
        // since what they call handles changed() itself.
        transform_.Pan(stepX, 0);
        break;
    case Qt::Key_Right:
        transform_.Pan(-stepX, 0);
        break;
    case Qt::Key_Up:
        transform_.Pan(0, stepY);
        break;
    case Qt::Key_Down:
        transform_.Pan(0, -stepY);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kZoomStep, at);
        return;
    case Qt::Key_Minus:
        zoomBy(1 / kZoomStep, at);
        return;
    case Qt::Key_Home:
        fit();
        return;
    case Qt::Key_1:
        setProjection(Projection::Top);
        return;
    case Qt::Key_2:
        setProjection(Projection::Front);
        return;
    case Qt::Key_3:
        setProjection(Projection::Side);
        return;
    case Qt::Key_V:
        // Goes round Top, Front and Side, which needs the three projections to be numbered 0 to 2.
        setProjection(static_cast<Projection>((static_cast<int>(transform_.projection) + 1) % 3));
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    autoFit_ = false;
    changed();
}

void MapView::leaveEvent(QEvent*) {
    // No move event comes once the mouse is outside, so the highlight and its listeners are
    // cleared here.
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
        emit markHovered(-1);
    }
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int entity = entityAt(help->pos());
        if (entity < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // entityAt() gives an entity only when there is a scene, so `scene_` needs no test here.
        const Mark& mark = scene_->Marks()[std::size_t(scene_->MarkOf(std::size_t(entity)))];
        const auto problem = std::find_if(
            overlays_.problems.begin(), overlays_.problems.end(),
            [entity](const EntityProblem& p) { return p.entity == std::size_t(entity); });
        QToolTip::showText(
            help->globalPos(),
            Latin1(MarkTip(mark, problem == overlays_.problems.end() ? nullptr : &*problem)), this);
        return true;
    }
    return QWidget::event(event);
}

// --- The pane

MapPane::MapPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    // The order must match the Projection values, because the button's index is cast to one when
    // it is clicked.
    const char* const names[] = {"Top", "Front", "Side"};
    const char* const tips[] = {"From above (1)", "From the front, x and z (2)",
                                "From the side, y and z (3)"};
    for (std::size_t p = 0; p < kProjectionCount; ++p) {
        projections_[p] = new QToolButton(this);
        projections_[p]->setText(QLatin1String(names[p]));
        projections_[p]->setToolTip(QLatin1String(tips[p]));
        projections_[p]->setCheckable(true);
        projections_[p]->setAutoExclusive(true);
        // A click on a button leaves the keyboard focus in the map, so the arrow and number keys
        // go on working there.
        projections_[p]->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(projections_[p]);
    }
    projections_[0]->setChecked(true);
    slice_ = new QCheckBox(QStringLiteral("Heights"), this);
    slice_->setToolTip(QStringLiteral("Show only what lies between two heights"));
    low_ = new QSpinBox(this);
    high_ = new QSpinBox(this);
    for (QSpinBox* box : {low_, high_}) {
        box->setRange(-131072, 131072);
        box->setSingleStep(64);
        box->setEnabled(false);
    }
    // Set before the signals are connected below, so these first values don't run sliceChanged().
    low_->setValue(-256);
    high_->setValue(256);
    bar->addSpacing(8);
    bar->addWidget(slice_);
    bar->addWidget(low_);
    bar->addWidget(new QLabel(QStringLiteral("to"), this));
    bar->addWidget(high_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("MapStatus"));
    // It gives way when the pane is narrow; its tip says it whole.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addSpacing(8);
    bar->addWidget(status_, 1);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    view_ = new MapView(split);
    auto* side = new QWidget(split);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(2, 0, 2, 0);
    missingTitle_ = new QLabel(QStringLiteral("Names the map lacks"), side);
    sideLayout->addWidget(missingTitle_);
    missing_ = new QListWidget(side);
    missing_->setObjectName(QStringLiteral("MissingNames"));
    sideLayout->addWidget(missing_);
    unnamedTitle_ = new QLabel(QStringLiteral("Entities no script names"), side);
    sideLayout->addWidget(unnamedTitle_);
    unnamed_ = new QListWidget(side);
    unnamed_->setObjectName(QStringLiteral("UnnamedEntities"));
    sideLayout->addWidget(unnamed_);
    split->addWidget(view_);
    split->addWidget(side);
    // Extra width goes to the map; the lists keep theirs.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({600, 140});
    layout->addWidget(split, 1);

    for (std::size_t p = 0; p < kProjectionCount; ++p)
        connect(projections_[p], &QToolButton::clicked, this,
                [this, p] { view_->setProjection(static_cast<Projection>(p)); });
    connect(view_, &MapView::viewChanged, this, [this] {
        // Keeps the buttons right when a key changes the projection. setChecked() doesn't emit
        // clicked, so this can't loop back into setProjection().
        projections_[static_cast<std::size_t>(view_->transform().projection)]->setChecked(true);
    });
    connect(view_, &MapView::geometryRead, this, &MapPane::updateStatus);
    connect(slice_, &QCheckBox::toggled, this, &MapPane::sliceChanged);
    connect(low_, &QSpinBox::valueChanged, this, &MapPane::sliceChanged);
    connect(high_, &QSpinBox::valueChanged, this, &MapPane::sliceChanged);
    // The row that counts the rest carries no data and is passed over, here and in entityRow.
    const auto nameRow = [this](QListWidgetItem* item) {
        if (item->data(Qt::UserRole).isValid())
            emit missingNameActivated(item->data(Qt::UserRole).toByteArray());
    };
    connect(missing_, &QListWidget::itemActivated, this, nameRow);
    connect(missing_, &QListWidget::itemClicked, this, nameRow);
    const auto entityRow = [this](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole).isValid())
            return;
        const auto entity = item->data(Qt::UserRole).value<qulonglong>();
        view_->lightEntity(std::size_t(entity));
        emit entityActivated(std::size_t(entity));
    };
    connect(unnamed_, &QListWidget::itemActivated, this, entityRow);
    connect(unnamed_, &QListWidget::itemClicked, this, entityRow);
}

// Fills both lists anew. Scene lookups give the rows their text, so the map should be set in the
// view before this is called.
void MapPane::setSideLists(const std::vector<std::string>& missingNames,
                           const std::vector<std::size_t>& unnamedEntities,
                           const std::vector<std::string>& missingTips) {
    const auto more = [](QListWidget* list, std::size_t left) {
        // Giving the list as parent adds the row at its end and makes the list its owner.
        auto* item = new QListWidgetItem(QStringLiteral("... and %1 more").arg(left), list);
        item->setFlags(Qt::NoItemFlags);
    };
    missing_->clear();
    missingTitle_->setText(QStringLiteral("Names the map lacks (%1)").arg(missingNames.size()));
    for (std::size_t k = 0; k < missingNames.size(); ++k) {
        // Names past the first kRows become one closing row: 5 too many end in "... and 5 more".
        // The title still counts all of them.
        if (k == kRows) {
            more(missing_, missingNames.size() - k);
            break;
        }
        const std::string& name = missingNames[k];
        auto* item = new QListWidgetItem(Latin1(name), missing_);
        // The raw bytes go along with the row, so the signal carries the name exactly as given and
        // not its displayed form.
        item->setData(Qt::UserRole, QByteArray(name.data(), qsizetype(name.size())));
        // Tips go with names by position, and there may be fewer of them.
        if (k < missingTips.size())
            item->setToolTip(Latin1(missingTips[k]));
    }
    unnamed_->clear();
    unnamedTitle_->setText(
        QStringLiteral("Entities no script names (%1)").arg(unnamedEntities.size()));
    const MapScene* scene = view_->scene();
    for (std::size_t k = 0; k < unnamedEntities.size(); ++k) {
        if (k == kRows) {
            more(unnamed_, unnamedEntities.size() - k);
            break;
        }
        const std::size_t entity = unnamedEntities[k];
        QString text = QStringLiteral("entity %1").arg(entity);
        // Without a scene, or for an entity without a mark, the row keeps its plain number.
        if (scene && scene->MarkOf(entity) >= 0) {
            const Mark& mark = scene->Marks()[std::size_t(scene->MarkOf(entity))];
            text = Latin1(mark.classname) + QLatin1Char(' ') + Latin1(mark.name);
        }
        auto* item = new QListWidgetItem(text, unnamed_);
        item->setData(Qt::UserRole, QVariant::fromValue(qulonglong(entity)));
    }
}

void MapPane::updateStatus() {
    QString text;
    // The text stays empty until the geometry is there. skippedText() is empty then too, so the
    // separator never stands at the front.
    if (const MapScene* scene = view_->scene(); scene && scene->Geometry())
        text = QStringLiteral("%1 brushes, %2 patches, %3 marks")
                   .arg(scene->Geometry()->Brushes().size())
                   .arg(scene->Geometry()->Patches().size())
                   .arg(scene->Marks().size());
    const QString skipped = view_->skippedText();
    if (!skipped.isEmpty())
        text += QStringLiteral("; ") + skipped;
    status_->setText(text);
    status_->setToolTip(text);
}

void MapPane::sliceChanged() {
    low_->setEnabled(slice_->isChecked());
    high_->setEnabled(slice_->isChecked());
    // Starts from the view's present options, so that lights and labels stay as they are.
    ViewOptions options = view_->options();
    options.slice = slice_->isChecked();
    // The two boxes may be set crosswise: 256 and -256 still give the range from -256 to 256.
    options.low = std::min(low_->value(), high_->value());
    options.high = std::max(low_->value(), high_->value());
    view_->setOptions(options);
}

} // namespace velmo
