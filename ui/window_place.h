#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <string>

class QWidget;

// A window's place as the settings keep it: "x,y,width,height", the
// position of its frame and the size of its client area, as QWidget's pos()
// and size() give them.

// The place in `text`, or nothing when it is no such text or its size lies
// outside `smallest` .. `largest`.
std::optional<QRect> ReadWindowPlace(const std::string& text, QSize smallest, QSize largest);
std::string WindowPlaceText(const QWidget& window);
// Takes the size, and the position unless no screen shows any of it (a
// screen taken away since): the window manager then places it.
void MoveToPlace(QWidget& window, const QRect& place);
