/*
 * Draws the icon in layers from back to front: tile, floor lines, rectangle, glowing disc and
 * braces. PaintProgramIcon sets the scale and smoothing once and restores the painter afterwards,
 * so the helpers work in grid units throughout. Pens and brushes set by the later helpers carry
 * over to the next one, so each sets those it depends on.
 */
#include "desktop/IconPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace velmo {

namespace {

// Every figure below is in the SVG's units: a 256 x 256 view box.
constexpr double kGrid = 256.0;

const QRectF kTile(16, 16, 224, 224);
constexpr double kTileRadius = 44;
const QPointF kCharacter(128, 104);

QColor Alpha(QColor colour, double opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

void PaintTile(QPainter& p, const QPainterPath& tile) {
    // The gradient spans the tile from its top edge, 16, to its bottom edge, 16 + 224 = 240, so
    // these figures must follow kTile.
    QLinearGradient sky(0, 16, 0, 240);
    sky.setColorAt(0, QColor(0x0a, 0x16, 0x2e));
    sky.setColorAt(0.45, QColor(0x12, 0x34, 0x50));
    sky.setColorAt(1, QColor(0x0c, 0x46, 0x4c));
    p.fillPath(tile, sky);
}

// The floor: lines toward a vanishing point above the horizon at y = 148,
// and cross lines that close up toward the horizon.
void PaintFloorGrid(QPainter& p, const QPainterPath& tile) {
    p.save();
    // The outermost lines end at x = 128 - 224 = -96 and 128 + 224 = 352, well past the tile. The
    // clip cuts them at its rounded edge, and the restore below keeps it off the later layers.
    p.setClipPath(tile);
    p.setPen(QPen(Alpha(QColor(0x78, 0xdc, 0xe6), 0.45), 3));
    // The spacing widens from 16 at the horizon to 56 at the bottom edge.
    for (int i = -4; i <= 4; ++i)
        p.drawLine(QPointF(128 + 16 * i, 148), QPointF(128 + 56 * i, 240));
    for (const double y : {148, 160, 178, 204})
        p.drawLine(QPointF(16, y), QPointF(240, y));
    p.restore();
}

void PaintTrigger(QPainter& p) {
    const QColor green(0x78, 0xf0, 0x8c);
    QPen pen(green, 5);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Alpha(green, 0.3));
    p.drawRect(QRectF(94, 182, 68, 34));
}

void PaintCharacter(QPainter& p) {
    QRadialGradient glow(kCharacter, 46);
    glow.setColorAt(0, Alpha(QColor(0xff, 0xaa, 0x3c), 0.85));
    // The same colour at zero opacity lets the glow fade out exactly at the circle's radius,
    // without a visible rim.
    glow.setColorAt(1, Alpha(QColor(0xff, 0xaa, 0x3c), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(kCharacter, 46, 46);
    p.setBrush(QColor(0xff, 0xc8, 0x6e));
    p.drawEllipse(kCharacter, 17, 17);
}

// A brace whose tips point right; mirrored about x = 128 it closes the block.
QPainterPath Brace(bool closing) {
    // Only x is mirrored, so 88 becomes 168 for the closing brace while the heights stay equal.
    const auto x = [closing](double at) { return closing ? kGrid - at : at; };
    QPainterPath brace;
    brace.moveTo(x(88), 44);
    brace.cubicTo(x(66), 44, x(70), 62, x(70), 80);
    brace.lineTo(x(70), 90);
    // The tip lies at y = 104, the height of kCharacter, and the half below repeats the upper one
    // mirrored.
    brace.cubicTo(x(70), 99, x(64), 104, x(52), 104);
    brace.cubicTo(x(64), 104, x(70), 109, x(70), 118);
    brace.lineTo(x(70), 128);
    brace.cubicTo(x(70), 146, x(66), 164, x(88), 164);
    return brace;
}

void PaintBraces(QPainter& p) {
    QPen pen(QColor(0xf0, 0xf6, 0xff), 14);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Without this the brush left by PaintCharacter would fill the open brace paths.
    p.setBrush(Qt::NoBrush);
    p.drawPath(Brace(false));
    p.drawPath(Brace(true));
}

} // namespace

void PaintProgramIcon(QPainter& painter, int size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // kGrid is a double, so small sizes keep their fraction: 16 gives a scale of 0.0625.
    painter.scale(size / kGrid, size / kGrid);
    QPainterPath tile;
    tile.addRoundedRect(kTile, kTileRadius, kTileRadius);
    PaintTile(painter, tile);
    PaintFloorGrid(painter, tile);
    PaintTrigger(painter);
    PaintCharacter(painter);
    PaintBraces(painter);
    painter.restore();
}

QImage ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and nothing is painted on the corners outside the
    // tile.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintProgramIcon(painter, size);
    painter.end();
    return image;
}

} // namespace velmo
