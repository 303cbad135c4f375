#pragma once

#include <string>

#include "path_ranking.h"

// The Path window's columns, in order. The last kPathFrequencyColumns are
// only there with a frequency set.
inline constexpr const char* kPathColumns[] = {"Call",     "Az",          "El",      "DX El",        "Cross km",
                                               "Crossing", "Common view", "Doppler", "Doppler rate", "S/N"};
inline constexpr int kPathFrequencyColumns = 3;

// One row of the Path window as texts (UTF-8), the same on both programs.
struct PathRowText {
    std::string callSign;     // "DLH4AB"
    std::string azimuth;      // "123.4°": own end
    std::string elevation;    // "5.6°": own end
    std::string dxElevation;  // "3.2°"
    std::string crossTrack;   // "12.3 R" (right of the path, looking towards the DX) or "4.0 L"
    std::string crossing;     // "in 4:05", "now", "moving away", "–" (no motion)
    std::string commonView;   // "12:30", "over 2 h", "–" (unknown)
    std::string doppler;      // "+1234 Hz", "–" without motion; empty when no frequency is set
    std::string dopplerRate;  // "-0.25 Hz/s", as the Doppler
    std::string snr;          // "12.3 dB", "-4.0 dB, size unknown"; "–" with the budget off; empty as the Doppler
    std::string spoken;       // the whole row as one sentence, for a screen reader
};

PathRowText PathRowTextOf(const PathRow& row, bool withDoppler);

// "4:05" or "1:02:03", whole seconds rounded down.
std::string PathDurationText(double seconds);
