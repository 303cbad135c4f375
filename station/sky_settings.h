#pragma once

#include <string>

// The sky window's settings keys, kept as texts; ui/ reads their meaning and
// falls back to its defaults for texts it cannot use.
struct SkySettings {
    std::string open = "0";    // "SkyOpen": "1" when the window was open at close
    std::string geometry;      // "SkyGeometry": x,y,width,height; empty: placed by the desktop
    std::string range = "90";  // "SkyRange": elevation at the centre, 10, 30 or 90
};
