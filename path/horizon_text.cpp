/*
 * Builds the status texts about horizons. HorizonSummary gives nothing when no key is set and the
 * problem when the file gives no profile; otherwise it gives the point count and the highest point
 * with any note. SightText gives one sentence per end, plus the refraction factor when it is not
 * 1. PathDialogSummary puts the watch's status and both ends' summaries on separate lines.
 */
#include "horizon_text.h"

#include "format_fixed.h"
#include "path_watch.h"

namespace {

constexpr const char* kDegree = "\xc2\xb0";

// Up to `decimals`, without trailing zeros: "192", "192.5".
std::string Short(double value, int decimals)
{
    std::string text = FormatFixed(value, 1, decimals);
    // Only zeros after a decimal point are trimmed, so "190" stays, "192.50" gives "192.5", and
    // "3.000" gives "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

} // namespace

std::string HorizonSummary(const HorizonSource& source, const std::string& label)
{
    if (source.Text().empty())
        return {};
    // The key is set but the file gave no profile, so its problem says why.
    if (!source.Profile())
        return source.Problem();
    const HorizonProfile& profile = *source.Profile();
    std::string text = label + ": " + std::to_string(profile.Points().size()) + " points, highest " +
                       FormatFixed(profile.Highest().elevation, 1, 1) + kDegree + " at " +
                       Short(profile.Highest().azimuth, 1) + kDegree;
    if (!source.Note().empty())
        text += ". " + source.Note();
    return text;
}

std::string SightText(const HorizonSource& own, const HorizonSource& dx, double refraction)
{
    std::string text;
    auto add = [&](const std::string& part) {
        if (!text.empty())
            text += ' ';
        text += part;
    };
    const struct {
        const HorizonSource& source;
        const char* label;
        const char* fallback;
    } ends[] = {
        {own, "Horizon", "Your end counts the lowest elevation alone."},
        {dx, "DX horizon", "The DX end counts the lowest elevation alone."},
    };
    // "none" is written for an end only when the other end has a key; with neither set there is no
    // horizon text.
    const bool any = !own.Text().empty() || !dx.Text().empty();
    for (const auto& end : ends) {
        if (end.source.Text().empty()) {
            if (any)
                add(std::string(end.label) + ": none.");
        } else if (end.source.Profile()) {
            add(std::string(end.label) + ": " + end.source.Text() + ".");
        } else {
            add(end.source.Problem() + " " + end.fallback);
        }
    }
    // Exactly 1 is left out, and others show up to three decimals: 4/3 gives "1.333".
    if (refraction != 1)
        add("Refraction k = " + Short(refraction, 3) + ".");
    return text;
}

std::string PathDialogSummary(const PathWatch& watch)
{
    std::string text = watch.StatusText();
    // A summary is empty only for an end without a key, and then adds no line.
    for (const std::string& line :
         {HorizonSummary(watch.OwnHorizon(), "Horizon"), HorizonSummary(watch.DxHorizon(), "DX horizon")})
        if (!line.empty())
            text += "\n" + line;
    return text;
}
