/*
 * Sorts a link's margin into the three shades and builds the legend from kMarginShades, so the
 * sentence follows the table's order.
 */
#include "margin_shade.h"

std::optional<MarginShade> ShadeOf(const PathFigures& figures)
{
    if (!figures.link)
        return std::nullopt;
    const double margin = figures.link->marginDb;
    if (margin >= kStrongMarginDb)
        return MarginShade::Strong;
    // For example, 6 dB is Strong, 3 dB is Marginal and -0.5 dB is Short.
    return margin >= 0 ? MarginShade::Marginal : MarginShade::Short;
}

std::string MarginLegendSentence()
{
    std::string text = " Rings shaded by margin:";
    const char* separator = " ";
    for (const MarginShadeStyle& style : kMarginShades) {
        text = text + separator + style.name + " " + style.legend;
        separator = ", ";
    }
    return text + ".";
}

const MarginShadeStyle& StyleOf(MarginShade shade)
{
    for (const MarginShadeStyle& style : kMarginShades)
        if (style.shade == shade)
            return style;
    // A shade missing from the table falls back to the first style.
    return kMarginShades[0];
}
