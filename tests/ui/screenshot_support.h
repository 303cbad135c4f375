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

// The sky pictures' aircraft: a dozen around the default scatter point, and
// a few far off it.
inline std::vector<StateVector> SkyTraffic()
{
    return StateVectorsOf({
        {"3c6589", "DLH4CK  ", "46.4123", "11.2871", "11277.6"}, {"440168", "AUA583  ", "46.9877", "11.8802", "10652.8"},
        {"4b1805", "SWR87J  ", "46.6615", "11.5034", "11887.2"}, {"3c4b2a", "EWG9AB  ", "47.2146", "12.0911", "9448.8"},
        {"4ca7b8", "RYR45TZ ", "46.1408", "10.7957", "11582.4"}, {"471f54", "WZZ1234 ", "46.8832", "11.0385", "10972.8"},
        {"484506", "KLM1672 ", "47.3311", "11.6420", "11277.6"}, {"400a1b", "BAW2LF  ", "46.5002", "12.2249", "11582.4"},
        {"39856a", "AFR82MT ", "45.1290", "9.7713", "10363.2"},  {"4ba9c1", "THY1VU  ", "47.9757", "13.6080", "11887.2"},
        {"896474", "UAE71   ", "48.8568", "14.3346", "12192.0"}, {"06a0e1", "QTR9QC  ", "44.5981", "8.9342", "11582.4"},
        {"4d2228", "AMC412  ", "50.1200", "16.1000", "10972.8"},
    });
}
