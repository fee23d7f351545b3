#include "mapview/MapView.h"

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
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace velmo {

namespace {

QColor Rgb(std::uint32_t rgb, int alpha = 255) {
    return QColor(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff, alpha);
}

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

constexpr double kZoomStep = 1.25;

// The picture under the overlays: the grid, the outlines, the marks and
// their labels. It reads only what it is given, so that threads may paint it.
void PaintBase(QPainter& painter, const MapScene* scene, const ViewTransform& view,
               const Drawing& frame, const QFont& font) {
    const QRectF area(0, 0, view.width, view.height);
    painter.fillRect(area, Rgb(MapStyle::kBackground));
    if (!scene) {
        painter.setPen(Rgb(MapStyle::kLabel, 160));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No map: Open Map shows it here"));
        return;
    }
    // The grid: minor lines, every eighth a major one, the axes.
    {
        const double step = frame.gridStep;
        const std::array<double, 2> low = view.ToWorld(0, view.height);
        const std::array<double, 2> high = view.ToWorld(view.width, 0);
        std::vector<QLineF> minor, major, axes;
        for (double u = std::ceil(low[0] / step) * step; u <= high[0]; u += step) {
            const double x = view.ToScreen(u, 0)[0];
            const long index = std::lround(u / step);
            (u == 0           ? axes
             : index % 8 == 0 ? major
                              : minor)
                .push_back(QLineF(x, 0, x, view.height));
        }
        for (double v = std::ceil(low[1] / step) * step; v <= high[1]; v += step) {
            const double y = view.ToScreen(0, v)[1];
            const long index = std::lround(v / step);
            (v == 0 ? axes : index % 8 == 0 ? major : minor).push_back(QLineF(0, y, view.width, y));
        }
        painter.setPen(QPen(Rgb(MapStyle::kGridMinor), 0));
        painter.drawLines(minor.data(), int(minor.size()));
        painter.setPen(QPen(Rgb(MapStyle::kGridMajor), 0));
        painter.drawLines(major.data(), int(major.size()));
        painter.setPen(QPen(Rgb(MapStyle::kAxis), 0));
        painter.drawLines(axes.data(), int(axes.size()));
        // The grid's spacing in world units, at the bottom left.
        painter.setPen(Rgb(MapStyle::kLabel, 140));
        painter.drawText(QPointF(6, view.height - 6), QStringLiteral("grid %1").arg(step));
    }
    if (const MapGeometry* geometry = scene->Geometry()) {
        std::vector<QLineF> lines;
        const double s = view.scale, cu = view.centreU, cv = view.centreV;
        const double hw = view.width / 2, hh = view.height / 2;
        const auto screen = [&](const Point2& p) {
            return QPointF((p.x - cu) * s + hw, hh - (p.y - cv) * s);
        };
        for (std::size_t k = 0; k < kBrushKindCount; ++k) {
            lines.clear();
            for (const std::uint32_t b : frame.brushes[k]) {
                const std::span<const Point2> outline = geometry->Outline(b, view.projection);
                for (std::size_t i = 0; i < outline.size(); ++i)
                    lines.emplace_back(screen(outline[i]),
                                       screen(outline[(i + 1) % outline.size()]));
            }
            const BrushKind kind = static_cast<BrushKind>(k);
            painter.setPen(
                QPen(Rgb(MapStyle::Brush(kind), kind == BrushKind::World ? 170 : 255), 0));
            painter.drawLines(lines.data(), int(lines.size()));
        }
        lines.clear();
        const int u = AxisU(view.projection), v = AxisV(view.projection);
        for (const std::uint32_t p : frame.patches) {
            const MapGeometry::Patch& patch = geometry->Patches()[p];
            const std::span<const Point3> points = geometry->PatchPoints(p);
            const auto at = [&](std::size_t r, std::size_t c) {
                const Point3& q = points[r * patch.height + c];
                const float xyz[3] = {q.x, q.y, q.z};
                return screen(Point2{xyz[u], xyz[v]});
            };
            for (std::size_t r = 0; r < patch.width; ++r)
                for (std::size_t c = 0; c + 1 < patch.height; ++c)
                    lines.emplace_back(at(r, c), at(r, c + 1));
            for (std::size_t c = 0; c < patch.height; ++c)
                for (std::size_t r = 0; r + 1 < patch.width; ++r)
                    lines.emplace_back(at(r, c), at(r + 1, c));
        }
        painter.setPen(QPen(Rgb(MapStyle::Brush(BrushKind::Other), 200), 0));
        painter.drawLines(lines.data(), int(lines.size()));
    }
    // The marks, smoothed unless they are drawn small.
    painter.setRenderHint(QPainter::Antialiasing, MarkSize(view.scale) > 0.5);
    const auto& marks = scene->Marks();
    for (const std::uint32_t m : frame.marks) {
        const Mark& mark = marks[m];
        const QPointF at(
            view.ToScreen(view.U(mark.x, mark.y, mark.z), view.V(mark.x, mark.y, mark.z))[0],
            view.ToScreen(view.U(mark.x, mark.y, mark.z), view.V(mark.x, mark.y, mark.z))[1]);
        const double r = MapStyle::Radius(mark.kind) * MarkSize(view.scale);
        const QColor colour = Rgb(MapStyle::Mark(mark.kind), mark.centred ? 170 : 255);
        if (MapStyle::Filled(mark.kind)) {
            painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
            painter.setBrush(colour);
        } else {
            painter.setPen(QPen(colour, 1.2));
            painter.setBrush(Qt::NoBrush);
        }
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
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Rgb(MapStyle::kLabel));
    const QFontMetricsF metrics(font);
    for (const PlacedLabel& label : frame.labels)
        painter.drawText(QPointF(label.x, label.y + metrics.ascent()),
                         Latin1(marks[label.mark].name));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
}

MapView::~MapView() {
    for (auto& [token, reader] : readers_)
        reader.join();
    for (std::thread& painter : painters_)
        painter.join();
}

void MapView::setMap(std::shared_ptr<const void> owner, std::string_view bytes,
                     const EntityIndex& index) {
    ++token_;
    scene_ = std::make_shared<MapScene>(index);
    owner_ = std::move(owner);
    bytes_ = bytes;
    geometryWanted_ = true;
    fitted_ = false;
    autoFit_ = true;
    overlays_ = Overlays();
    hovered_ = -1;
    if (isVisible())
        startGeometry();
    fit();
}

void MapView::clearMap() {
    ++token_;
    scene_.reset();
    owner_.reset();
    bytes_ = {};
    geometryWanted_ = false;
    overlays_ = Overlays();
    hovered_ = -1;
    changed();
}

bool MapView::geometryReady() const {
    return scene_ && scene_->Geometry() != nullptr;
}

QString MapView::skippedText() const {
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
    if (!geometryWanted_)
        return;
    geometryWanted_ = false;
    const unsigned token = token_;
    // A reading of an earlier map goes on; what it gives is dropped.
    readers_.emplace_back(
        token, std::thread([this, token, owner = owner_, bytes = bytes_] {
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
        reader.second.join();
        return true;
    });
    if (token != token_ || !scene_)
        return;
    scene_->SetGeometry(std::move(geometry));
    if (autoFit_)
        fit();
    changed();
    emit geometryRead();
}

void MapView::setTransform(const ViewTransform& transform) {
    transform_ = transform;
    transform_.width = width();
    transform_.height = height();
    fitted_ = true;
    autoFit_ = false;
    changed();
}

void MapView::setOptions(const ViewOptions& options) {
    options_ = options;
    changed();
}

void MapView::setProjection(Projection projection) {
    if (transform_.projection == projection)
        return;
    transform_.projection = projection;
    fit();
}

void MapView::fit() {
    transform_.width = width();
    transform_.height = height();
    if (scene_)
        transform_.Fit(scene_->Bounds());
    fitted_ = true;
    changed();
}

void MapView::changed() {
    ++serial_;
    drawingValid_ = false;
    baseValid_ = false;
    update();
    emit viewChanged();
}

const Drawing& MapView::drawing() {
    if (!fitted_ && scene_)
        fit();
    if (!drawingValid_) {
        transform_.width = width();
        transform_.height = height();
        if (scene_) {
            const QFontMetricsF metrics(font());
            drawing_ = Pick(
                *scene_, transform_, options_,
                [&](std::string_view name) { return metrics.horizontalAdvance(Latin1(name)); },
                metrics.height(), 5 * MarkSize(transform_.scale));
        } else {
            drawing_ = Drawing();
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
    for (const EntityProblem& problem : overlays_.problems)
        if (problem.entity < severities.size())
            severities[problem.entity] = std::max(severities[problem.entity], problem.severity);
    for (const std::uint32_t m : drawing().marks) {
        const Mark& mark = marks[m];
        if (mark.entity >= severities.size() || severities[mark.entity] == MarkSeverity::None)
            continue;
        painter.setPen(QPen(Rgb(MapStyle::Problem(severities[mark.entity])), 1.5));
        painter.setBrush(Qt::NoBrush);
        const double r = MapStyle::Radius(mark.kind) * MarkSize(transform_.scale) + 3;
        painter.drawEllipse(Screen(mark), r, r);
    }
    // The route: numbered arrows from the character to each marker in turn.
    if (overlays_.route.character) {
        std::optional<QPointF> from = markPosition(*overlays_.route.character);
        int number = 0;
        for (const RouteStep& step : overlays_.route.steps) {
            ++number;
            const std::optional<QPointF> to =
                step.entity ? markPosition(*step.entity) : std::nullopt;
            if (!from) {
                if (to)
                    from = to;
                continue;
            }
            QPointF end = to ? *to : *from + QPointF(40, -20 - 14 * (number % 3));
            const QLineF line(*from, end);
            QPen pen(Rgb(to ? MapStyle::kRoute : MapStyle::kMissing), 2);
            if (!to)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(line);
            if (line.length() > 1) {
                const QLineF back = QLineF(end, *from).unitVector();
                const QPointF direction = back.p2() - back.p1();
                const QPointF side(-direction.y(), direction.x());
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
            painter.setPen(Rgb(to ? MapStyle::kRoute : MapStyle::kMissing));
            painter.drawText(line.pointAt(0.5) + QPointF(4, -4), text);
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
        painter.setPen(QPen(Rgb(MapStyle::kLit, width > 1 ? 255 : 150), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*at, 10, 10);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void MapView::paintEvent(QPaintEvent*) {
    QElapsedTimer timer;
    timer.start();
    const Drawing& frame = drawing();
    // Marks cost about as much as eight outlines each.
    std::size_t shapes = frame.patches.size() + 8 * frame.marks.size();
    for (const auto& brushes : frame.brushes)
        shapes += brushes.size();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    QPainter painter(this);
    bool exact = baseValid_ && base_.size() == pixels;
    if (!exact && shapes < kThreadedShapes) {
        // Small enough to paint at once.
        if (base_.size() != pixels)
            base_ = QImage(pixels, QImage::Format_RGB32);
        base_.setDevicePixelRatio(ratio);
        QPainter picture(&base_);
        PaintBase(picture, scene_.get(), transform_, frame, font());
        baseValid_ = exact = true;
        shown_ = {base_, transform_, token_};
    }
    if (exact) {
        painter.drawImage(QPoint(0, 0), base_);
    } else {
        // The picture is painted on another thread; meanwhile the last one
        // stands in, moved and scaled to where its world is now.
        startPicture();
        painter.fillRect(rect(), Rgb(MapStyle::kBackground));
        if (!shown_.image.isNull() && shown_.token == token_ &&
            shown_.transform.projection == transform_.projection) {
            const ViewTransform& was = shown_.transform;
            const double k = transform_.scale / was.scale;
            const std::array<double, 2> origin =
                transform_.ToScreen(was.ToWorld(0, 0)[0], was.ToWorld(0, 0)[1]);
            painter.save();
            painter.translate(origin[0], origin[1]);
            painter.scale(k, k);
            painter.drawImage(QPoint(0, 0), shown_.image);
            painter.restore();
        }
    }
    paintOverlays(painter);
    if (hasFocus()) {
        painter.setPen(QPen(Rgb(MapStyle::kAxis), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    lastPaintMs_ = double(timer.nsecsElapsed()) / 1e6;
    ++frames_;
    if (exact && geometryReady())
        ++geometryFrames_;
}

void MapView::startPicture() {
    if (painting_)
        return;
    painting_ = true;
    const unsigned serial = serial_;
    const qreal ratio = devicePixelRatioF();
    painters_.emplace_back([this, serial, ratio, scene = scene_, view = transform_,
                            frame = drawing(), font = font(), size = size() * ratio] {
        QImage image(size, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        {
            QPainter painter(&image);
            PaintBase(painter, scene.get(), view, frame, font);
        }
        QMetaObject::invokeMethod(
            this, [this, serial, image, view] { pictureArrived(serial, image, view); },
            Qt::QueuedConnection);
    });
}

void MapView::pictureArrived(unsigned serial, const QImage& image, const ViewTransform& view) {
    painting_ = false;
    // The thread that painted it has ended or is ending.
    for (std::thread& painter : painters_)
        if (painter.joinable())
            painter.join();
    painters_.clear();
    shown_ = {image, view, token_};
    if (serial == serial_) {
        base_ = image;
        baseValid_ = true;
    }
    update();
}

QImage MapView::renderImage() {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintBase(painter, scene_.get(), transform_, drawing(), font());
    paintOverlays(painter);
    return image;
}

std::string MapView::svg() {
    if (!scene_)
        return WriteSvg(MapScene(), transform_, Drawing(), overlays_, 12);
    const Drawing& frame = drawing();
    return WriteSvg(*scene_, transform_, frame, overlays_, QFontMetricsF(font()).height());
}

QString MapView::exportTo(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const std::string text = svg();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
            return file.errorString();
        return {};
    }
    if (!renderImage().save(path, "PNG"))
        return QStringLiteral("The picture could not be written to \"%1\".").arg(path);
    return {};
}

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
    update();
}

void MapView::clearRoute() {
    overlays_.route = Route();
    update();
}

void MapView::setProblems(const std::vector<EntityProblem>& problems) {
    overlays_.problems = problems;
    update();
}

void MapView::resizeEvent(QResizeEvent*) {
    // The centre stays; until the user moves the picture, it fits the map.
    if ((!fitted_ || autoFit_) && scene_)
        fit();
    changed();
}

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
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position().toPoint();
    lastDrag_ = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) {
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
    if (entity != hovered_) {
        hovered_ = entity;
        setCursor(entity >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
        emit markHovered(entity);
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && !dragging_;
    pressed_ = dragging_ = false;
    if (!click || event->button() != Qt::LeftButton)
        return;
    const int entity = entityAt(event->position().toPoint());
    if (entity < 0)
        return;
    overlays_.lit = std::size_t(entity);
    update();
    emit markClicked(std::size_t(entity));
}

void MapView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(kZoomStep, steps), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    const QPointF mouse = mapFromGlobal(QCursor::pos());
    const QPointF at = rect().contains(mouse.toPoint()) ? mouse : QPointF(rect().center());
    const double stepX = width() / 8.0, stepY = height() / 8.0;
    switch (event->key()) {
    case Qt::Key_Left:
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
        const Mark& mark = scene_->Marks()[std::size_t(scene_->MarkOf(std::size_t(entity)))];
        QToolTip::showText(help->globalPos(), Latin1(MarkTip(mark)), this);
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
    const char* const names[] = {"Top", "Front", "Side"};
    const char* const tips[] = {"From above (1)", "From the front, x and z (2)",
                                "From the side, y and z (3)"};
    for (std::size_t p = 0; p < kProjectionCount; ++p) {
        projections_[p] = new QToolButton(this);
        projections_[p]->setText(QLatin1String(names[p]));
        projections_[p]->setToolTip(QLatin1String(tips[p]));
        projections_[p]->setCheckable(true);
        projections_[p]->setAutoExclusive(true);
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
    low_->setValue(-256);
    high_->setValue(256);
    bar->addSpacing(8);
    bar->addWidget(slice_);
    bar->addWidget(low_);
    bar->addWidget(new QLabel(QStringLiteral("to"), this));
    bar->addWidget(high_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("MapStatus"));
    bar->addSpacing(8);
    bar->addWidget(status_, 1);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    view_ = new MapView(split);
    auto* side = new QWidget(split);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(2, 0, 2, 0);
    sideLayout->addWidget(new QLabel(QStringLiteral("Names the map lacks"), side));
    missing_ = new QListWidget(side);
    missing_->setObjectName(QStringLiteral("MissingNames"));
    sideLayout->addWidget(missing_);
    sideLayout->addWidget(new QLabel(QStringLiteral("Entities no script names"), side));
    unnamed_ = new QListWidget(side);
    unnamed_->setObjectName(QStringLiteral("UnnamedEntities"));
    sideLayout->addWidget(unnamed_);
    split->addWidget(view_);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({600, 140});
    layout->addWidget(split, 1);

    for (std::size_t p = 0; p < kProjectionCount; ++p)
        connect(projections_[p], &QToolButton::clicked, this,
                [this, p] { view_->setProjection(static_cast<Projection>(p)); });
    connect(view_, &MapView::viewChanged, this, [this] {
        projections_[static_cast<std::size_t>(view_->transform().projection)]->setChecked(true);
    });
    connect(view_, &MapView::geometryRead, this, &MapPane::updateStatus);
    connect(slice_, &QCheckBox::toggled, this, &MapPane::sliceChanged);
    connect(low_, &QSpinBox::valueChanged, this, &MapPane::sliceChanged);
    connect(high_, &QSpinBox::valueChanged, this, &MapPane::sliceChanged);
    connect(missing_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        emit missingNameActivated(item->data(Qt::UserRole).toByteArray());
    });
    connect(missing_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        emit missingNameActivated(item->data(Qt::UserRole).toByteArray());
    });
    const auto entityRow = [this](QListWidgetItem* item) {
        const auto entity = item->data(Qt::UserRole).value<qulonglong>();
        view_->lightEntity(std::size_t(entity));
        emit entityActivated(std::size_t(entity));
    };
    connect(unnamed_, &QListWidget::itemActivated, this, entityRow);
    connect(unnamed_, &QListWidget::itemClicked, this, entityRow);
}

void MapPane::setSideLists(const std::vector<std::string>& missingNames,
                           const std::vector<std::size_t>& unnamedEntities) {
    missing_->clear();
    for (const std::string& name : missingNames) {
        auto* item = new QListWidgetItem(Latin1(name), missing_);
        item->setData(Qt::UserRole, QByteArray(name.data(), qsizetype(name.size())));
    }
    unnamed_->clear();
    const MapScene* scene = view_->scene();
    for (const std::size_t entity : unnamedEntities) {
        QString text = QStringLiteral("entity %1").arg(entity);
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
    if (const MapScene* scene = view_->scene(); scene && scene->Geometry())
        text = QStringLiteral("%1 brushes, %2 patches, %3 marks")
                   .arg(scene->Geometry()->Brushes().size())
                   .arg(scene->Geometry()->Patches().size())
                   .arg(scene->Marks().size());
    const QString skipped = view_->skippedText();
    if (!skipped.isEmpty())
        text += QStringLiteral("; ") + skipped;
    status_->setText(text);
}

void MapPane::sliceChanged() {
    low_->setEnabled(slice_->isChecked());
    high_->setEnabled(slice_->isChecked());
    ViewOptions options = view_->options();
    options.slice = slice_->isChecked();
    options.low = std::min(low_->value(), high_->value());
    options.high = std::max(low_->value(), high_->value());
    view_->setOptions(options);
}

} // namespace velmo
