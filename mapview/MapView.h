#pragma once

#include "geometry/MapScene.h"
#include "geometry/SvgWriter.h"
#include "geometry/ViewLogic.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QCheckBox;
class QSpinBox;
class QToolButton;

namespace velmo {

class EntityIndex;

// The map seen from above (or from the front or side): the outlines of its
// brushes and patches over a grid, a mark for each entity with a place,
// labels once zoomed in. Drag or the arrow keys pan, the wheel and + and -
// zoom at the mouse, Home fits the map, 1, 2 and 3 (or V in turn) show it
// from above, the front and the side. The geometry is read on other
// threads; the marks come at once.
class MapView : public QWidget {
    Q_OBJECT

public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // The map: its bytes, which `owner` keeps, and its entity index, which
    // is read now. The geometry is read once the view is shown.
    void setMap(std::shared_ptr<const void> owner, std::string_view bytes,
                const EntityIndex& index);
    void clearMap();
    bool hasMap() const { return scene_ != nullptr; }
    // Whether the geometry of the map given last is there.
    bool geometryReady() const;
    const MapScene* scene() const { return scene_.get(); }
    // "12 brushes could not be drawn" and the like; empty when all were.
    QString skippedText() const;

    const ViewTransform& transform() const { return transform_; }
    void setTransform(const ViewTransform& transform);
    const ViewOptions& options() const { return options_; }
    void setOptions(const ViewOptions& options);
    void setProjection(Projection projection);
    // Shows the whole map.
    void fit();

    // The marks and labels the frame shows now (the outlines come from the
    // tiles; export picks them itself).
    const Drawing& drawing();
    // The frame as an image, and as SVG; writes either by the file's
    // suffix (".svg", else PNG). Returns an error text, empty on success.
    QImage renderImage();
    std::string svg();
    QString exportTo(const QString& path);
    // How long the last frame took to paint, in milliseconds.
    double lastPaintMs() const { return lastPaintMs_; }
    // How many frames have been painted, how many of them exactly with the
    // geometry (every tile there), and how many with a stand-in for tiles
    // still being painted.
    std::uint64_t paintedFrames() const { return frames_; }
    std::uint64_t geometryFrames() const { return geometryFrames_; }
    std::uint64_t standInFrames() const { return standInFrames_; }
    // The tiles kept of the picture of the grid and the outlines, and their
    // memory; dropping them makes the next frame paint its tiles anew.
    std::size_t cachedTiles() const { return tiles_.size(); }
    // Whether tiles are being painted on other threads.
    bool paintingTiles() const { return tileJobRunning_; }
    std::size_t cacheBytes() const;
    void dropPictureCache();
    // The lit entity, the route and the problems shown over the picture.
    const Overlays& overlays() const { return overlays_; }
    // The entity whose mark is at the widget's point, or -1.
    int entityAt(QPoint point);
    // Where entity `entity`'s mark is drawn now; nothing when it has none.
    std::optional<QPointF> markPosition(std::size_t entity) const;

public slots:
    // Lights the entity's mark and brings it into view.
    void lightEntity(std::size_t entity);
    void clearLight();
    // Numbered arrows from the character to each marker in turn; a marker
    // the map lacks as a broken arrow.
    void showRoute(const velmo::Route& route);
    void clearRoute();
    // The checker's problems, as rings on their entities' marks.
    void setProblems(std::vector<velmo::EntityProblem> problems);

signals:
    void markClicked(std::size_t entity);
    // The entity under the mouse, or -1.
    void markHovered(int entity);
    void geometryRead();
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startGeometry();
    void geometryArrived(unsigned token, std::shared_ptr<const MapGeometry> geometry);
    void changed(); // the transform or options changed: a new frame
    // What the tiles show changed (the map, its geometry, the projection, the
    // slice): the tiles kept are dropped.
    void pictureChanged();
    void paintOverlays(QPainter& painter);
    // A problem's ring in the severity's colour, in device pixels: its
    // centre `eighthX`, `eighthY` eighths of a pixel right of and below the
    // image's middle.
    const QImage& ringImage(MarkSeverity severity, double radius, double penWidth, int eighthX,
                            int eighthY);
    QPointF Screen(const Mark& mark) const;

    // The picture of the grid, the outlines and the marks is kept in tiles
    // of kTilePixels device pixels per zoom level (TilesInView). A frame
    // paints the tiles it lacks at once when they hold little; otherwise
    // they are painted on other threads while the tiles of the level shown
    // before stand in, moved and scaled. Once a frame is whole, the tiles
    // around it and those of the levels one zoom step in and out are
    // painted ahead on other threads.
    static constexpr int kTilePixels = 256;
    // Tiles kept: 48 MB at most, unless one view needs more.
    static constexpr std::size_t kTileBudget = 192;
    // What a frame paints at once: each outline counts 1, each patch 4,
    // each mark 8.
    static constexpr std::size_t kSyncCost = 3000;
    // Images of tiles no longer kept, painted over again rather than made
    // anew (a new one costs its memory's first touch).
    static constexpr std::size_t kSpareTiles = 64;
    struct TileId {
        unsigned level = 0;
        std::int64_t column = 0, row = 0;
        bool operator<(const TileId& other) const {
            return std::tie(level, column, row) < std::tie(other.level, other.column, other.row);
        }
    };
    struct Tile {
        QImage image;
        std::uint64_t used = 0; // the frame that last showed it
    };
    struct Level {
        unsigned id = 0;
        double scale = 0;
    };
    struct PendingTile {
        TileId id;
        ViewTransform view;
    };
    // The level of a scale, made when there is none.
    const Level& levelOf(double scale);
    double tileSize() const;
    std::size_t tileCost(const std::vector<PendingTile>& tiles) const;
    // Paints the tiles of the frame; false when some stood in.
    bool paintTiles(QPainter& painter);
    void paintStandIn(QPainter& painter, const TileSpan& span, const Level& level);
    void prefetchTiles();
    // Paints the tiles on other threads: as many as the machine gives for
    // a frame that waits for them, a few that give way to this one for
    // tiles painted `ahead`.
    void startTiles(std::vector<PendingTile> tiles, bool ahead);
    static constexpr int kAheadThreads = 3;
    void tilesArrived(unsigned generation, std::vector<std::pair<TileId, QImage>> tiles);
    void evictTiles(std::size_t budget);
    QImage spareTile();
    void zoomBy(double factor, QPointF at);

    std::shared_ptr<MapScene> scene_;
    std::shared_ptr<const void> owner_;
    std::string_view bytes_;
    bool geometryWanted_ = false;
    unsigned token_ = 0;
    std::vector<std::pair<unsigned, std::thread>> readers_; // by the token they read for
    ViewTransform transform_;
    ViewOptions options_;
    Overlays overlays_;
    bool fitted_ = false;
    bool autoFit_ = true; // fits the map at every resize until the user moves it
    Drawing drawing_;
    bool drawingValid_ = false;
    std::map<TileId, Tile> tiles_;
    std::vector<QImage> spares_;
    // The rings of problems, drawn once and copied to each mark.
    std::map<std::tuple<int, double, double, int, int>, QImage> rings_;
    std::vector<Level> levels_;
    unsigned nextLevel_ = 0;
    unsigned generation_ = 0; // grows with every pictureChanged()
    double tileRatio_ = 1;    // device pixels per pixel of the tiles
    std::thread tileJob_;     // painting tiles, when joinable
    bool tileJobRunning_ = false;
    double lastPaintMs_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t geometryFrames_ = 0;
    std::uint64_t standInFrames_ = 0;
    QPoint pressAt_;
    QPointF lastDrag_;
    bool pressed_ = false;
    bool dragging_ = false;
    int hovered_ = -1;
};

// The map view with its bar (the projection, the height slice, what could
// not be drawn) and its side list: names the pair uses that the map lacks,
// and the map's entities of the script kinds that no script names.
class MapPane : public QWidget {
    Q_OBJECT

public:
    explicit MapPane(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(560, 480); }

    MapView* view() const { return view_; }
    QListWidget* missingList() const { return missing_; }
    QListWidget* unnamedList() const { return unnamed_; }
    QCheckBox* sliceBox() const { return slice_; }
    QSpinBox* sliceLow() const { return low_; }
    QSpinBox* sliceHigh() const { return high_; }
    QLabel* statusLabel() const { return status_; }

    // Past this many rows a list says how many more there are.
    static constexpr std::size_t kRows = 500;
    // Fills the side list: each missing name a row (with its tip, when
    // given); each entity a row that brings its mark into view. Of long
    // lists only the first kRows rows show (the texts past them are not read).
    void setSideLists(const std::vector<std::string>& missingNames,
                      const std::vector<std::size_t>& unnamedEntities,
                      const std::vector<std::string>& missingTips = {});

signals:
    // A row of the missing names was chosen.
    void missingNameActivated(const QByteArray& name);
    // A row of the unnamed entities was chosen (its mark is lit).
    void entityActivated(std::size_t entity);

private:
    void updateStatus();
    void sliceChanged();

    MapView* view_ = nullptr;
    QToolButton* projections_[kProjectionCount] = {};
    QCheckBox* slice_ = nullptr;
    QSpinBox* low_ = nullptr;
    QSpinBox* high_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* missingTitle_ = nullptr;
    QListWidget* missing_ = nullptr;
    QLabel* unnamedTitle_ = nullptr;
    QListWidget* unnamed_ = nullptr;
};

} // namespace velmo
