// Draws the application icons (the main program's and the address finder's) and the
// thirteen animation frames of the Domain Search tab: a globe whose meridians turn,
// under a magnifying glass. Frame 101 is the globe at rest. Run once to regenerate
// resources/images/.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

void drawGlobe(QPainter &p, const QRectF &box, double turn) {
    p.setRenderHint(QPainter::Antialiasing);
    // The light centre sits a sixth of the box up and left of the middle, which makes the disc
    // look like a ball lit from one side.
    QRadialGradient sea(box.center() - QPointF(box.width() / 6, box.height() / 6), box.width() / 1.4);
    sea.setColorAt(0, QColor(0x7d, 0xc4, 0xf0));
    sea.setColorAt(1, QColor(0x1b, 0x5e, 0x9c));
    p.setPen(QPen(QColor(0x12, 0x3f, 0x6b), 1.5));
    p.setBrush(sea);
    p.drawEllipse(box);

    // The clip below must not outlive this function: without the save and restore pair, the glass
    // or cross hairs drawn next would be cut off at the globe's rim.
    p.save();
    QPainterPath clip;
    clip.addEllipse(box);
    p.setClipPath(clip);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
    // Parallels.
    for (int i = 1; i < 4; ++i) {
        const double y = box.top() + box.height() * i / 4.0;
        p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    // Meridians as ellipses whose width follows the turn.
    for (int i = 0; i < 4; ++i) {
        const double phase = turn + i * M_PI / 4.0;
        // The half width is the cosine's size times the radius. At turn 0 the four phases give 1,
        // 0.71, 0 and 0.71 of the radius, so the third meridian is a straight line and two
        // coincide.
        const double half = std::abs(std::cos(phase)) * box.width() / 2.0;
        p.drawEllipse(QPointF(box.center()), half, box.height() / 2.0);
    }
    p.restore();
}

void drawGlass(QPainter &p, const QRectF &area) {
    const QPointF centre(area.left() + area.width() * 0.62, area.top() + area.height() * 0.62);
    const double radius = area.width() * 0.17;
    p.setPen(QPen(QColor(0x40, 0x2a, 0x10), area.width() * 0.08, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about one radius from the centre (0.7 across and 0.7 down) and is drawn
    // before the lens, whose rim then covers its end. Stopping 3 pixels short of the corner leaves
    // room for the round cap: at size 68 the pen is 5.4 wide.
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), QPointF(area.right() - 3, area.bottom() - 3));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), area.width() * 0.045));
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(centre, radius, radius);
}

QPixmap picture(int size, double turn) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const double margin = size * 0.06;
    drawGlobe(p, QRectF(margin, margin, size * 0.72, size * 0.72), turn);
    drawGlass(p, QRectF(0, 0, size, size));
    return pixmap;
}

// The address finder's icon: the globe behind the cross hairs of a scope.
QPixmap addrscopePicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const double margin = size * 0.1;
    const QRectF globe(margin, margin, size - 2 * margin, size - 2 * margin);
    // An eighth of pi keeps all meridians open: the half widths are 0.92 and 0.38 of the radius,
    // each occurring twice.
    drawGlobe(p, globe, M_PI / 8.0);
    const QPointF centre = globe.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), size * 0.05));
    p.drawEllipse(centre, globe.width() * 0.28, globe.height() * 0.28);
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), size * 0.04, Qt::SolidLine, Qt::RoundCap));
    const double inner = globe.width() * 0.12;
    // Measured from the centre, the hairs run from 6.1 to 30 pixels at size 64, leaving the middle
    // free and crossing the ring at 14.3.
    const double outer = size / 2.0 - 2;
    p.drawLine(centre + QPointF(inner, 0), centre + QPointF(outer, 0));
    p.drawLine(centre - QPointF(inner, 0), centre - QPointF(outer, 0));
    p.drawLine(centre + QPointF(0, inner), centre + QPointF(0, outer));
    p.drawLine(centre - QPointF(0, inner), centre - QPointF(0, outer));
    return pixmap;
}

} // namespace

int main(int argc, char *argv[]) {
    // QPixmap needs a living QGuiApplication, so this comes before the first picture.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(out);
    picture(64, 0).save(out + "/tarnlook.png");
    addrscopePicture(64).save(out + "/addrscope.png");
    for (int frame = 101; frame <= 113; ++frame) {
        // The meridians look the same again after pi / 4, so a quarter turn holds two full cycles.
        // Dividing by 13 stops frame 113 one step short of it, and frame 101 can follow without a
        // jump or a doubled picture.
        const double turn = (frame - 101) * (M_PI / 2.0) / 13.0;
        picture(68, turn).save(QStringLiteral("%1/frame%2.png").arg(out).arg(frame));
    }
    return 0;
}
