// Renders the wizard's side picture at build time: a level seen from above
// its floor grid, with trigger volumes and characters linked by script lines.
// Usage: render_wizard_picture OUT.jpg

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int kWidth = 224;
constexpr int kHeight = 300;

// Lines fan out from a point 128 pixels down to the bottom edge, 40 pixels apart there. From i = 3
// on either side they end outside the picture (112 + 3 * 40 = 232) and are clipped, which fills
// the sides.
void DrawFloorGrid(QPainter& p) {
    const QPointF vanishing(kWidth / 2.0, 128);
    QPen pen(QColor(120, 220, 230, 70), 1);
    p.setPen(pen);
    for (int i = -10; i <= 10; ++i)
        p.drawLine(vanishing, QPointF(kWidth / 2.0 + i * 40, kHeight));
    for (int row = 0; row < 9; ++row) {
        const double t = (row + 1) / 9.0;
        // Squaring t packs the rows near the horizon and spreads them towards the viewer: the
        // first lies about 2 pixels below it (172 / 81), the last at kHeight.
        const double y = vanishing.y() + (kHeight - vanishing.y()) * t * t;
        p.drawLine(QPointF(0, y), QPointF(kWidth, y));
    }
}

void DrawTrigger(QPainter& p, const QRectF& box) {
    p.setPen(QPen(QColor(120, 240, 140), 1.5));
    p.setBrush(QColor(120, 240, 140, 50));
    p.drawRect(box);
    // Three edges shifted 6 right and 6 up give the flat rectangle a lid, so that it looks like a
    // box.
    p.drawLine(box.topLeft(), box.topLeft() + QPointF(6, -6));
    p.drawLine(box.topRight(), box.topRight() + QPointF(6, -6));
    p.drawLine(box.topLeft() + QPointF(6, -6), box.topRight() + QPointF(6, -6));
}

void DrawCharacter(QPainter& p, const QPointF& at, double radius) {
    // The gradient reaches zero alpha at the radius of the ellipse it fills, so the glow has no
    // visible rim.
    QRadialGradient glow(at, radius * 2.4);
    glow.setColorAt(0, QColor(255, 170, 60, 200));
    glow.setColorAt(1, QColor(255, 170, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(at, radius * 2.4, radius * 2.4);
    p.setBrush(QColor(255, 200, 110));
    p.drawEllipse(at, radius, radius);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.jpg\n", argv[0]);
        return 2;
    }
    // Qt needs the application object before any font is used or text is drawn.
    QGuiApplication application(argc, argv);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(10, 22, 46));
    sky.setColorAt(0.45, QColor(18, 52, 80));
    sky.setColorAt(1, QColor(12, 70, 76));
    // A new QImage holds undefined pixels; this fill covers them all, so it must come first.
    p.fillRect(image.rect(), sky);
    DrawFloorGrid(p);

    // Script links between the objects of the map.
    QPen link(QColor(230, 230, 255, 150), 1, Qt::DashLine);
    p.setPen(link);
    // a and c lie inside the two trigger boxes below, b and d are the centres of the characters.
    const QPointF a(58, 196), b(150, 178), c(112, 250), d(186, 236);
    p.drawLine(a, b);
    p.drawLine(b, d);
    p.drawLine(a, c);
    p.drawLine(c, d);

    // Drawn after the links, so the solid discs cover the line ends.
    DrawTrigger(p, QRectF(40, 186, 34, 20));
    DrawTrigger(p, QRectF(96, 242, 40, 22));
    DrawCharacter(p, b, 5);
    DrawCharacter(p, d, 6);

    // The braces of a script block, large and faint, and the title.
    QFont braces(QStringLiteral("DejaVu Sans Mono"));
    // Sizes in pixels keep the text in proportion whatever the screen's resolution.
    braces.setPixelSize(96);
    braces.setBold(true);
    p.setFont(braces);
    p.setPen(QColor(255, 255, 255, 40));
    p.drawText(QRectF(0, 8, kWidth, 110), Qt::AlignCenter, QStringLiteral("{ }"));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(240, 246, 255));
    p.drawText(QRectF(0, 36, kWidth, 34), Qt::AlignCenter, QStringLiteral("Velmo"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(13);
    p.setFont(subtitle);
    p.setPen(QColor(170, 220, 235));
    p.drawText(QRectF(0, 70, kWidth, 20), Qt::AlignCenter, QStringLiteral("Script Wizard"));
    // Painting must be finished before the image is saved.
    p.end();

    // A failed save exits with 1, wrong usage with 2, so a build step can stop on either.
    return image.save(QString::fromLocal8Bit(argv[1]), "JPG", 92) ? 0 : 1;
}
