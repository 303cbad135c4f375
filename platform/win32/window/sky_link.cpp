/*
 * Feeds the Sky window from the station. It keeps the last track lines and the path, horizon,
 * shade and prediction data the main window sets, and Fill turns these, together with the
 * station's aircraft, into marks for the view. Refresh fills only while the window is open, and
 * Show fills before showing, so a hidden window catches up when it appears. Restore and Remember
 * move the open flag, the place and the range between the window and the station's settings.
 */
#include "sky_link.h"

#include <algorithm>

#include "followed_line.h"
#include "look_angles.h"
#include "sky_settings.h"

namespace {

// The lists hold Windows-1252 text (the degree sign is 0xB0); the sky
// window is a wide-character window.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call measures the wide length and the second converts into a buffer of that size;
    // a length of 0 from a failed first call gives an empty string.
    const int length = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

SkyLink::SkyLink(Station& station, HWND owner, Chooser choose) : station_(station)
{
    // The instance is read from the owner window, so the sky window is created in the owner's
    // module.
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    window_.Create(owner, instance, [this] { Toggle(); });
    window_.View().OnChoose(std::move(choose));
}

void SkyLink::Restore()
{
    const SkySettings kept = LoadSkySettings(station_.settings);
    window_.RestoreRange(kept.range);
    // placed_ records whether a stored place was applied; Remember writes the geometry only when
    // it is true.
    placed_ = window_.RestorePlace(kept.geometry);
    if (kept.open == "1")
        Show(false);
}

void SkyLink::Toggle()
{
    if (window_.IsOpen())
        window_.Hide();
    else
        Show(true);
}

void SkyLink::Show(bool activate)
{
    // Without a window handle, for example when creation failed, there is nothing to show.
    if (!window_.Handle())
        return;
    // Brought up to date first, so that it never shows an old picture.
    Fill();
    placed_ = true;
    window_.Show(activate);
}

void SkyLink::Refresh(const std::vector<std::string>& trackLines)
{
    lines_ = trackLines;
    // A hidden picture is brought up to date when it is shown.
    if (window_.IsOpen())
        Fill();
}

void SkyLink::Fill()
{
    const std::vector<std::string>& trackLines = lines_;
    SkyView& view = window_.View();
    // The followed track's number is marked as chosen, and it also decides which mark may take the
    // predicted angles.
    const int followed = FollowedLine(station_, trackLines);
    view.SetChosen(followed);

    std::vector<SkyMark> shown;
    shown.reserve(station_.aircraft.size());
    for (const AircraftRecord& record : station_.aircraft) {
        SkyMark& mark = shown.emplace_back();
        mark.number = record.number;
        mark.callSign = Wide(record.callSign);
        mark.azimuth = record.azimuth;
        mark.elevation = record.elevation;
        // The predicted angles replace the poll's angles only for the followed aircraft, and only
        // while its call sign still matches the one the prediction was made for.
        if (record.number == followed && predicted_ && record.callSign == predictedCall_) {
            mark.azimuth = predicted_->azimuth;
            mark.elevation = predicted_->elevation;
        }
        // binary_search relies on SetPath having sorted bothEnds_.
        mark.seenFromBoth = std::binary_search(bothEnds_.begin(), bothEnds_.end(), record.number);
        // The horizon test uses the angles actually shown, predicted ones included.
        mark.hidden = behind_ && behind_(mark.azimuth, mark.elevation, record.distance);
        if (shades_) {
            // shades_ is sorted by number in SetShades; lower_bound finds the first entry not
            // below the number, and the equality check rejects a neighbour.
            const auto shade = std::lower_bound(shades_->begin(), shades_->end(), record.number,
                                                [](const auto& entry, int number) { return entry.first < number; });
            if (shade != shades_->end() && shade->first == record.number)
                mark.shade = shade->second;
        }
        // Track numbers index trackLines from 1; a number of 0 or less, or one past the end,
        // leaves the line empty, and the view then speaks the call sign.
        if (record.number > 0 && static_cast<std::size_t>(record.number) <= trackLines.size())
            mark.line = Wide(trackLines[static_cast<std::size_t>(record.number) - 1]);
    }
    view.SetAircraft(std::move(shown));
    view.SetMarginLegend(shades_.has_value());

    const StationState& st = station_.state;
    // The scatter point's azimuth is reckoned from the station's own position, with the scatter
    // point taken at altitude 0.
    const TLookAngles scatter = LookAngleValues(st.QthLat, st.QthLon, st.QthAlt, st.ScatterLat, st.ScatterLon, 0);
    view.SetScatterAzimuth(scatter.azimuth);
    view.SetDxAzimuth(dxAzimuth_);
    view.SetHorizon(horizon_);
}

void SkyLink::SetHorizon(std::vector<SkyAngles> outline, Behind behind)
{
    horizon_ = std::move(outline);
    behind_ = std::move(behind);
}

void SkyLink::SetPath(std::optional<double> dxAzimuth, std::vector<int> bothEnds)
{
    dxAzimuth_ = dxAzimuth;
    bothEnds_ = std::move(bothEnds);
    // Looked up once per listed aircraft, thousands of them.
    std::sort(bothEnds_.begin(), bothEnds_.end());
}

void SkyLink::SetShades(std::optional<std::vector<std::pair<int, MarginShade>>> shades)
{
    shades_ = std::move(shades);
    // Pairs sort by number first, which is the order the lower_bound in Fill needs.
    if (shades_)
        std::sort(shades_->begin(), shades_->end());
}

void SkyLink::SetPredicted(const std::string& callSign, std::optional<SkyAngles> angles)
{
    predictedCall_ = callSign;
    predicted_ = angles;
    // The kept lines are passed again, so the picture redraws with the new prediction only while
    // the window is open.
    Refresh(lines_);
}

void SkyLink::Remember()
{
    SkySettings kept = LoadSkySettings(station_.settings);
    // Stored as a one-character string, "1" or "0", which Restore compares against.
    kept.open.assign(1, window_.IsOpen() ? '1' : '0');
    // Never shown nor placed: the desktop still chooses the place.
    if (placed_ && window_.Handle())
        kept.geometry = window_.PlaceText();
    kept.range = window_.RangeText();
    StoreSkySettings(station_.settings, kept);
}
