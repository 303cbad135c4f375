#pragma once

#include <string>

// The main window's settings key, kept as text; ui/ reads its meaning and
// keeps the window's first place and size for a text it cannot use.
struct WindowSettings {
    std::string geometry; // "WindowGeometry": x,y,width,height; empty: the first place and size
};
