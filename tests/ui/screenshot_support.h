#pragma once

// What the programs that draw the README's pictures share: their traffic
// given as a table, and the one argument, the PNG to write.
#include <QString>
#include <QWidget>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "state_vectors.h"

struct ScreenshotAircraft {
    const char* icao;
    const char* call;
    const char* lat;
    const char* lon;
    const char* alt;
};

inline std::vector<StateVector> StateVectorsOf(std::initializer_list<ScreenshotAircraft> aircraft)
{
    std::vector<StateVector> vectors;
    for (const auto& a : aircraft) {
        StateVector v;
        v.icao24 = a.icao;
        v.callSign = std::string(a.call);
        v.latitude = a.lat;
        v.longitude = a.lon;
        v.geoAltitude = a.alt;
        vectors.push_back(v);
    }
    return vectors;
}

// False, after saying how to call the program, unless it was given a file.
inline bool HasPngArgument(int argc, char** argv)
{
    if (argc == 2)
        return true;
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return false;
}

// The program's exit code: 0 when the picture was written.
inline int SavePng(QWidget& widget, char** argv)
{
    if (!widget.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
