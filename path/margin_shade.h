#pragma once

#include <optional>
#include <string>

#include "path_figures.h"

// The sky view's ring of an aircraft seen from both ends, shaded by its link
// margin while the budget is on: the same three shades, and the same legend,
// on both programs.
enum class MarginShade { Strong, Marginal, Short };

struct MarginShadeStyle {
    MarginShade shade;
    int red, green, blue;
    const char* legend; // beside its ring in the legend
    const char* name;   // the colour's name, for a screen reader
};

// In the legend's order, best first. Green that the mode copies with room to
// spare; gold for a link at the edge; grey for one the mode cannot copy.
inline constexpr MarginShadeStyle kMarginShades[] = {
    {MarginShade::Strong, 0, 150, 60, "6 dB or more", "green"},
    {MarginShade::Marginal, 218, 165, 32, "0 to 6 dB", "gold"},
    {MarginShade::Short, 140, 140, 140, "below 0 dB", "grey"},
};
inline constexpr const char* kMarginLegendTitle = "Margin";
// A margin at least this large copies with room for fading, dB.
inline constexpr double kStrongMarginDb = 6;

// Empty without a link (budget off, or not seen from both ends).
std::optional<MarginShade> ShadeOf(const PathFigures& figures);
const MarginShadeStyle& StyleOf(MarginShade shade);
// The legend as one sentence, for the sky view's description: " Rings
// shaded by margin: green 6 dB or more, ...".
std::string MarginLegendSentence();
