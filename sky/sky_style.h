#pragma once

#include <vector>

#include "sky_mapping.h"

// How both programs draw the sky: sizes in pixels, colours as RGB, and the
// labelled rings of each range.
struct SkyColour {
    int red;
    int green;
    int blue;
};

// Room outside the horizon ring for N, E, S, W.
inline constexpr double kSkyMargin = 18;
inline constexpr double kSkyPointRadius = 3;
inline constexpr double kSkyChosenRadius = 6;
// A click this close to a point takes it; about a fingertip on a mouse.
inline constexpr double kSkyClickReach = 10;
// Aircraft below the horizon are drawn at this share of 255.
inline constexpr int kSkyDimmedAlpha = 90;

inline constexpr SkyColour kSkyChosenColour{255, 140, 0};   // orange: stands out on light and dark
inline constexpr SkyColour kSkyScatterColour{30, 144, 255}; // the scatter point's direction
inline constexpr SkyColour kSkyRotatorColour{220, 20, 60};  // where the antenna points
inline constexpr SkyColour kSkyDxColour{46, 139, 87};       // the DX station's direction, sea green
// The own station's horizon profile, filled from the rim: earth brown, at
// this share of 255 so that the rings show through.
inline constexpr SkyColour kSkyHorizonColour{139, 105, 70};
inline constexpr int kSkyHorizonAlpha = 110;
// A ring of the DX colour around an aircraft seen from both ends.
inline constexpr double kSkyBothEndsRadius = 5;
// Text beside the DX direction at the horizon.
inline constexpr const char* kSkyDxLabel = "DX";

// Rings with labels, per range: dense near the horizon, where scatter is.
inline std::vector<int> SkyRingsOf(SkyRange range)
{
    switch (range) {
    case SkyRange::To10: return {2, 4, 6, 8};
    case SkyRange::To30: return {5, 10, 15, 20};
    case SkyRange::To90: return {5, 10, 15, 30, 60};
    }
    return {};
}
