/*
 * Keeps the path's state from one poll to the next and measures every aircraft against it. The
 * Configure methods store newly read settings and mark everything stale. Reconfigure runs first in
 * both Update and ServiceBox. It rebuilds the line, geometry, link budget, service box and status
 * text, but only when they are stale, the own station has moved, or a horizon file was read again.
 * Update measures each aircraft, moves its times forward to `now` and ranks the rows. Now predicts
 * one aircraft forward to `now` and measures it alone. The other getters read what the last
 * Reconfigure or Update left.
 */
#include "path_watch.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "budget_text.h"
#include "format_fixed.h"
#include "horizon_text.h"
#include "motion_prediction.h"
#include "observer_frame.h"
#include "query_cost.h"
#include "refraction.h"

namespace {

// From this many aircraft on, a poll's figures are worked out on two threads:
// below it, starting one costs more than it saves.
constexpr std::size_t kShareFrom = 2000;

std::string Fixed(double value, int decimals) { return FormatFixed(value, 1, decimals); }

// Times counted from the report, made to count from `now`.
void Age(PathFigures& figures, const AircraftRecord& aircraft, double now)
{
    // Skipped without a report time, or when `now` is not after it; a NaN time fails the
    // comparison as well.
    if (!aircraft.positionTime || !(now > *aircraft.positionTime))
        return;
    const double age = now - *aircraft.positionTime;
    if (figures.crossing == Crossing::Ahead) {
        // A crossing due in 30 s from a report that is 45 s old gives -15 s, so the aircraft is
        // counted as moving away with 0 s. A common view of 100 s aged by 130 s gives 0.
        figures.crossingSeconds -= age;
        // Crossed since the report: it is beyond the path now.
        if (figures.crossingSeconds < 0) {
            figures.crossing = Crossing::MovingAway;
            figures.crossingSeconds = 0;
        }
    }
    if (figures.commonViewSeconds)
        figures.commonViewSeconds = std::max(0.0, *figures.commonViewSeconds - age);
}

} // namespace

void PathWatch::Configure(const PathSettings& settings)
{
    settings_ = settings;
    options_ = ReadPathOptions(settings);
    ownHorizon_.Set(settings.horizon);
    dxHorizon_.Set(settings.dxHorizon);
    // Forces the next Reconfigure to rebuild even when the station and horizon files have not
    // changed.
    configured_ = false;
}

void PathWatch::ConfigureBudget(const BudgetSettings& settings)
{
    budgetOptions_ = ReadBudgetOptions(settings);
    configured_ = false;
}

void PathWatch::ConfigureBox(const PathBoxSettings& settings)
{
    boxOptions_ = ReadPathBoxOptions(settings);
    configured_ = false;
}

std::optional<BoxEdges> PathWatch::ServiceBox(const StationState& state)
{
    Reconfigure(state);
    return box_;
}

void PathWatch::Reconfigure(const StationState& state)
{
    const TGeoPos own{state.QthLat, state.QthLon, state.QthAlt};
    // The doubles are compared exactly, so any change of position, however small, rebuilds the
    // path.
    const bool ownMoved = own.lat != own_.lat || own.lon != own_.lon || own.height != own_.height;
    // Both, every time: a file is looked at once per poll.
    const bool ownRead = ownHorizon_.Refresh();
    const bool dxRead = dxHorizon_.Refresh();
    if (!configured_ || ownMoved || ownRead || dxRead) {
        configured_ = true;
        own_ = own;
        // Everything derived is cleared before the rebuild, so a refusal below leaves no geometry,
        // budget or box from the old path; Update then clears the rows.
        geometry_.reset();
        budgetOn_ = false;
        budgetStatus_.clear();
        box_.reset();
        if (!options_.problem.empty()) {
            status_ = options_.problem;
        } else if (!options_.dx) {
            status_ = "No DX station set.";
        } else {
            PathRefusal why = PathRefusal::None;
            const std::optional<PathLine> line = PathLine::Between(own_, *options_.dx, why);
            if (!line) {
                // Every refusal other than ZeroLength gets the antipodal text.
                status_ = why == PathRefusal::ZeroLength
                              ? "The DX station " + options_.dxLocator +
                                    " is at your own station: a path needs two places at least 1 km apart."
                              : "The DX station " + options_.dxLocator +
                                    " is nearly opposite yours on the globe: the path between you is not unique.";
            } else {
                geometry_.emplace(*line, own_, *options_.dx, options_.minElevation, options_.frequencyMHz * 1e6,
                                  PathSight{ownHorizon_.Profile(), dxHorizon_.Profile(), options_.refraction});
                status_ = "DX " + options_.dxLocator + ": " + Fixed(line->Length() / 1000.0, 1) + " km at " +
                          Fixed(line->OwnAzimuth(), 1) + "\xc2\xb0";
                if (const std::string sight = SightText(ownHorizon_, dxHorizon_, options_.refraction);
                    !sight.empty())
                    status_ += ". " + sight;
                // Both calls come after status_ is set, because they add to it, and SetUpBudget
                // needs geometry_ in place.
                SetUpBudget();
                WorkOutBox();
            }
        }
    }
}

void PathWatch::WorkOutBox()
{
    // A bad box setting is told on the path's status line, and the box stays off.
    if (!boxOptions_.problem.empty()) {
        status_ += "; " + boxOptions_.problem;
        return;
    }
    if (!boxOptions_.on)
        return;
    // The lowest elevation and each end's horizon; refraction is not counted
    // in the box.
    const double lowest = options_.minElevation;
    const std::shared_ptr<const HorizonProfile> home = ownHorizon_.Profile();
    const std::shared_ptr<const HorizonProfile> dx = dxHorizon_.Profile();
    box_ = PathBox(
        own_, *options_.dx,
        [lowest, home, dx](PathEnd end, double azimuth) {
            const HorizonProfile* profile = end == PathEnd::Home ? home.get() : dx.get();
            return profile ? std::max(lowest, profile->At(azimuth)) : lowest;
        },
        boxOptions_.leadMinutes);
    status_ += box_ ? "; " + PathBoxText(*box_, CreditsPerQuery(box_->Area()))
                    : std::string("; no point at 12 km is seen from both ends: the scatter point's box is asked");
}

void PathWatch::Update(const StationState& state, const std::vector<AircraftRecord>& aircraft, double now)
{
    Reconfigure(state);
    ranked_.clear();
    if (!geometry_) {
        rows_.clear();
        return;
    }
    // Every index is written by exactly one of the two ranges, and both ranges only read the
    // geometry.
    rows_.resize(aircraft.size());
    const PathGeometry& geometry = *geometry_;
    auto measure = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            PathFigures figures = geometry.FiguresOf(aircraft[i]);
            Age(figures, aircraft[i], now);
            rows_[i] = PathRow{aircraft[i], figures};
        }
    };
    // A crowded poll shares the work with a second core; each half writes
    // its own rows only.
    const std::size_t half = aircraft.size() >= kShareFrom ? aircraft.size() / 2 : aircraft.size();
    std::optional<std::thread> helper;
    if (half < aircraft.size()) {
        try {
            helper.emplace(measure, half, aircraft.size());
        } catch (const std::system_error&) {
            measure(half, aircraft.size()); // no thread to be had: alone, then
        }
    }
    measure(0, half);
    // The join comes before ranking so that every row is written first.
    if (helper)
        helper->join();
    ranked_ = RankedPath(rows_, Rule());
}

void PathWatch::SetUpBudget()
{
    // A frequency of 0, or NaN, fails the negated test; either way the budget stays off and the
    // reason is kept in budgetStatus_.
    if (!budgetOptions_.problem.empty())
        budgetStatus_ = budgetOptions_.problem + kBudgetOffText;
    else if (!(options_.frequencyMHz > 0))
        budgetStatus_ = std::string("The link budget needs a frequency.") + kBudgetOffText;
    budgetOn_ = budgetStatus_.empty();
    if (budgetOn_)
        geometry_->SetBudget(LinkBudget(budgetOptions_, options_.frequencyMHz * 1e6));
    // An unusable key is told on the path's own line too; no frequency is no
    // fault: it only leaves the budget out.
    if (!budgetOptions_.problem.empty())
        status_ += " " + budgetStatus_;
}

bool PathWatch::BehindOwnHorizon(double azimuth, double elevation, double distance) const
{
    // With no own horizon profile, nothing counts as behind it. The lowest elevation of -90 lets
    // only the profile and refraction decide, and the distance is converted from km to metres.
    if (!ownHorizon_.Profile())
        return false;
    const EndSight sight{-90.0, ownHorizon_.Profile().get(), RefractionLiftPerMetre(options_.refraction)};
    return !sight.Sees(elevation, azimuth, distance * 1000.0);
}

std::optional<double> PathWatch::DxAzimuth() const
{
    if (!geometry_)
        return std::nullopt;
    // The azimuth at the own station looking towards the DX.
    return geometry_->Line().OwnAzimuth();
}

std::optional<double> PathWatch::PathLengthKm() const
{
    if (!geometry_)
        return std::nullopt;
    return geometry_->Line().Length() / 1000.0;
}

const PathFigures* PathWatch::FiguresOf(std::int32_t number) const
{
    // The pointer points into rows_, so the next Update may invalidate it. It is null for a track
    // number missing from the last poll.
    for (const PathRow& row : rows_)
        if (row.aircraft.number == number)
            return &row.figures;
    return nullptr;
}

std::optional<PathRow> PathWatch::Now(const AircraftRecord& aircraft, double now, double maxSeconds) const
{
    if (!geometry_)
        return std::nullopt;
    std::optional<TMotion> motion;
    // Motion is predicted only when time, speed and track are all known; a missing vertical rate
    // counts as level flight.
    if (aircraft.positionTime && aircraft.groundSpeed && aircraft.track)
        motion = TMotion{*aircraft.positionTime, *aircraft.groundSpeed, *aircraft.track,
                         aircraft.verticalRate.value_or(0.0)};
    const TPrediction at =
        PredictPosition({aircraft.latitude, aircraft.longitude, aircraft.altitude}, motion, now, maxSeconds);
    AircraftRecord moved = aircraft;
    moved.latitude = at.position.lat;
    moved.longitude = at.position.lon;
    moved.altitude = at.position.height;
    const TLookAngles look = ObserverFrame(own_.lat, own_.lon, own_.height)
                                 .LookAt(moved.latitude, moved.longitude, moved.altitude);
    moved.azimuth = look.azimuth;
    moved.elevation = look.elevation;
    moved.distance = look.distance;
    // The report time is moved forward by the prediction's seconds only when the position was
    // extrapolated, so Age then counts from the predicted moment.
    if (aircraft.positionTime && at.kind == PredictionKind::Extrapolated)
        moved.positionTime = *aircraft.positionTime + at.seconds;
    PathFigures figures = geometry_->FiguresOf(moved);
    Age(figures, moved, now);
    return PathRow{moved, figures};
}
