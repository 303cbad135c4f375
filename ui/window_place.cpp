/*
 * Reads, writes and applies a window place stored as "x,y,width,height". Reading rejects anything
 * that is not four integers, or whose size lies outside the given bounds. Applying always sets the
 * size, but moves the window only when the rectangle overlaps some screen's available area.
 */
#include "window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace {

bool OnSomeScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(place))
            return true;
    }
    return false;
}

} // namespace

std::optional<QRect> ReadWindowPlace(const std::string& text, QSize smallest, QSize largest)
{
    // "10,20,300" gives 3 parts and a trailing comma gives 5; both are rejected.
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Spaces around each number are allowed. An empty or non-numeric part fails.
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QSize size(v[2], v[3]);
    // The bounds are inclusive: a width of 50 passes and 49 fails against SkyWindow's limits. The
    // position itself is not checked here.
    if (size.width() < smallest.width() || size.height() < smallest.height() || size.width() > largest.width() ||
        size.height() > largest.height())
        return std::nullopt;
    return QRect(QPoint(v[0], v[1]), size);
}

std::string WindowPlaceText(const QWidget& window)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(window.x())
        .arg(window.y())
        .arg(window.width())
        .arg(window.height())
        .toStdString();
}

void MoveToPlace(QWidget& window, const QRect& place)
{
    window.resize(place.size());
    // A single overlapping pixel on any screen is enough to keep the position.
    if (OnSomeScreen(place))
        window.move(place.topLeft());
}
