/*
 * Paints the program's icon into a transparent image of any square size, and collects several
 * sizes into one QIcon. All drawing uses a 64-unit grid that the painter scales to the requested
 * edge. The picture is built in three layers: a rounded square, then waves rising from a dot at
 * the lower left, then the aircraft outline, which a chain of painter transforms sets in place.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a grid of 64 units, nose pointing up, centred on (32, 32).
QPainterPath Aircraft()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(29, 6, 6, 48), 3, 3);
    path.addPolygon(QPolygonF({{32, 21}, {58, 36}, {58, 41}, {32, 33}, {6, 41}, {6, 36}, {32, 21}}));
    path.addPolygon(QPolygonF({{32, 44}, {43, 52}, {43, 56}, {32, 51}, {21, 56}, {21, 52}, {32, 44}}));
    // Winding fill makes the overlapping fuselage, wings and tailplane one solid area.
    // simplified() then merges them into a single outline, so no seams show between the parts.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

} // namespace

QImage DrawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // After this, every coordinate below is in grid units; at size 16, one unit is a quarter
    // pixel.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1d, 0x35, 0x57));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The station's waves, rising from the lower left towards the aircraft.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xf4, 0xa2, 0x61), 4.5, Qt::SolidLine, Qt::RoundCap));
    for (const double radius : {11.0, 20.0, 29.0})
        painter.drawArc(QRectF(12 - radius, 52 - radius, 2 * radius, 2 * radius), 5 * 16, 80 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xa2, 0x61));
    painter.drawEllipse(QPointF(12, 52), 4, 4);

    // The transforms act on the path in reverse order: its centre (32, 32) moves to the origin, it
    // shrinks to 55 %, turns 45° clockwise, and its centre lands at (41, 23).
    painter.translate(41, 23);
    painter.rotate(45);
    painter.scale(0.55, 0.55);
    painter.translate(-32, -32);
    painter.setBrush(QColor(0xf1, 0xfa, 0xee));
    painter.drawPath(Aircraft());
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    // Each size is drawn at its own resolution, so QIcon can pick the nearest pixmap instead of
    // scaling one picture.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}
