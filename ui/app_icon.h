#pragma once

#include <QIcon>
#include <QImage>

// The program's icon: an aircraft above the waves that it scatters, drawn
// for any edge length in pixels.
QImage DrawAppIcon(int size);

// The icon in the sizes a window and a task bar ask for.
QIcon AppIcon();
