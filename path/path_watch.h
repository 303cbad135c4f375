#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "aircraft_record.h"
#include "path_box.h"
#include "horizon_file.h"
#include "budget_options.h"
#include "path_figures.h"
#include "path_options.h"
#include "path_ranking.h"
#include "station_state.h"

// The path as the windows show it: the settings' meaning, the geodesic
// between the two stations, and every listed aircraft measured against it
// after each poll. Each program's window owns one.
class PathWatch {
public:
    // The path's keys' texts; the next Update applies them.
    void Configure(const PathSettings& settings);
    // The box's two keys; the same.
    void ConfigureBox(const PathBoxSettings& settings);

    // The service's box cut to the path for the own station in `state`, worked
    // out once per change of the path; empty while the box is off, the path is
    // off, or no point is seen from both ends.
    std::optional<BoxEdges> ServiceBox(const StationState& state);
    // The link budget's keys and the order; the next Update applies them.
    void ConfigureBudget(const BudgetSettings& settings);

    // After every poll: the own station from `state` (QthLat, QthLon,
    // QthAlt), and the poll's aircraft. Times are counted from `now` (unix
    // seconds): an aircraft reported earlier has that much less left. A
    // horizon file whose time or size changed is read again first.
    void Update(const StationState& state, const std::vector<AircraftRecord>& aircraft, double now);

    // The path is on: a DX station is set, every key is usable, and the two
    // stations have a unique geodesic between them.
    bool On() const { return geometry_.has_value(); }
    const PathOptions& Options() const { return options_; }
    // One line for the windows: the path's length and direction, or why it
    // is off ("No DX station set." when none is); with horizons or
    // refraction, those in use after it (horizon_text.h).
    const std::string& StatusText() const { return status_; }
    // The two ends' horizon files, read whether the path is on or not: the
    // own one is the sky view's silhouette.
    const HorizonSource& OwnHorizon() const { return ownHorizon_; }
    const HorizonSource& DxHorizon() const { return dxHorizon_; }
    // Whether the own station sees an aircraft at these look angles
    // (distance in kilometres) past its horizon, refraction counted, the
    // lowest elevation not: what the sky view dims.
    bool BehindOwnHorizon(double azimuth, double elevation, double distance) const;
    // Degrees: the direction of the DX station from the own one; empty when
    // the path is off.
    std::optional<double> DxAzimuth() const;
    std::optional<double> PathLengthKm() const;

    // The budget is on: the path is, a frequency is set and every budget key
    // is usable. Rows seen from both ends then carry their link.
    bool BudgetOn() const { return budgetOn_; }
    const BudgetOptions& Budget() const { return budgetOptions_; }
    // Why the budget is off, for the operator: a key's reason, or that it
    // needs a frequency; empty when it is on or the path is off.
    const std::string& BudgetStatusText() const { return budgetStatus_; }
    // The order in use: RankRule::Margin only with the budget on.
    RankRule Rule() const { return budgetOn_ ? budgetOptions_.rank : RankRule::View; }

    // Every listed aircraft, in track-list order; empty when the path is off.
    const std::vector<PathRow>& Rows() const { return rows_; }
    // Those seen from both ends, best first (path_ranking.h).
    const std::vector<PathRow>& Ranked() const { return ranked_; }
    // The figures of track number `number`, or null.
    const PathFigures* FiguresOf(std::int32_t number) const;

    // `aircraft` moved on along its track to `now` (at most `maxSeconds`
    // ahead of its report) and measured again, own look angles too: the
    // once-a-second refresh of the followed aircraft. Empty when the path is
    // off.
    std::optional<PathRow> Now(const AircraftRecord& aircraft, double now, double maxSeconds) const;

private:
    // The geometry, the box and the line anew after a change of the keys or
    // of the own station.
    void Reconfigure(const StationState& state);
    void WorkOutBox();
    // With the geometry set up: the budget on, or why not.
    void SetUpBudget();

    PathSettings settings_;
    PathBoxOptions boxOptions_;
    std::optional<BoxEdges> box_;
    PathOptions options_ = ReadPathOptions(PathSettings{});
    bool configured_ = false;
    BudgetOptions budgetOptions_;
    bool budgetOn_ = false;
    std::string budgetStatus_;
    TGeoPos own_{};
    std::optional<PathGeometry> geometry_;
    std::string status_;
    HorizonSource ownHorizon_;
    HorizonSource dxHorizon_;
    std::vector<PathRow> rows_;
    std::vector<PathRow> ranked_;
};
