/*
 * Sits between the station's publications and a RotatorFollower. When no aircraft was found or
 * prediction is off, Published stops steering and passes the value on to the follower; otherwise
 * it turns steering on and runs a Tick straight away. Tick takes FollowedAircraft, moves it
 * forward to the wall clock's present, computes look angles from the station's position and stores
 * them in latest_. Only an extrapolated position is sent to the session. The three text methods
 * read latest_ for the panel, the screen reader and the tooltip.
 */
#include "predicted_steering.h"

#include <utility>

#include "angle_text.h"
#include "followed_line.h"
#include "format_fixed.h"
#include "log_sink.h"
#include "predict_options.h"
#include "rotator_session.h"
#include "station.h"

namespace {

double UnixSeconds(PredictedSteering::WallClock::time_point time)
{
    // Returns seconds since the clock's epoch as a double, the same scale in which the report's
    // age is taken from positionTime.
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

std::optional<TMotion> MotionOf(const AircraftRecord& record)
{
    // All four values are needed: if any one is missing, the motion is left empty.
    if (!record.positionTime || !record.groundSpeed || !record.track || !record.verticalRate)
        return std::nullopt;
    return TMotion{*record.positionTime, *record.groundSpeed, *record.track, *record.verticalRate};
}

std::string Seconds(double seconds) { return FormatFixed(seconds, 0, 0) + " s"; }

} // namespace

PredictedSteering::PredictedSteering(const Station& station, const PredictSettings& settings,
                                     std::function<WallClock::time_point()> clock, RotatorSession& session)
    : station_(station), settings_(settings), clock_(std::move(clock)), session_(session), follower_(session)
{
}

void PredictedSteering::Published(const std::string& value, bool aircraftFound)
{
    // The options are read again on every publication, so turning prediction off takes effect with
    // the next value.
    if (!aircraftFound || !ReadPredictOptions(settings_).enabled) {
        Stop();
        follower_.Published(value, aircraftFound);
        return;
    }
    steering_ = true;
    if (onSteering)
        onSteering(true);
    // The tick runs first, so latest_ already describes this publication's aircraft when the
    // follower is considered.
    Tick();
    // The follower steers by the published text only when the tick did not extrapolate; an
    // extrapolated aim has already gone to the session.
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        follower_.Published(value, aircraftFound);
}

void PredictedSteering::Stop()
{
    // onSteering(false) fires only on a change from true to false, and onChanged fires only if
    // latest_ held something.
    const bool was = steering_;
    steering_ = false;
    if (was && onSteering)
        onSteering(false);
    if (latest_) {
        latest_.reset();
        Changed();
    }
}

void PredictedSteering::Tick()
{
    const StationState& st = station_.state;
    const PredictOptions options = ReadPredictOptions(settings_);
    // The aircraft is looked up only while steering is on, prediction is enabled and the station
    // is running; in every other case latest_ is emptied.
    const AircraftRecord* chosen =
        steering_ && options.enabled && st.Running ? FollowedAircraft(station_) : nullptr;
    if (!chosen) {
        // Nothing to aim at: the antenna stays where the last command sent it.
        if (latest_) {
            latest_.reset();
            Changed();
        }
        return;
    }

    // Positions are in the wall clock's seconds.
    const double now = UnixSeconds(clock_());
    const TPrediction p = PredictPosition({chosen->latitude, chosen->longitude, chosen->altitude}, MotionOf(*chosen),
                                          now, options.maxSeconds);
    Look look;
    look.callSign = chosen->callSign;
    look.angles = LookAngleValues(st.QthLat, st.QthLon, st.QthAlt, p.position.lat, p.position.lon, p.position.height);
    look.kind = p.kind;
    look.seconds = p.seconds;
    // Without a position time the age is taken as zero.
    look.age = chosen->positionTime ? now - *chosen->positionTime : 0;
    // Info is logged only when the kind or the call sign changes, so a steady prediction is logged
    // once rather than at every tick.
    if (!latest_ || latest_->kind != look.kind || latest_->callSign != look.callSign) {
        if (look.kind == PredictionKind::Extrapolated)
            Log(LogChannel::Rotator, LogLevel::Info, "predicting", look.callSign);
        else
            Log(LogChannel::Rotator, LogLevel::Info, look.callSign, "not predicted:",
                look.kind == PredictionKind::HeldTooOld ? "report too old" : "no motion data");
    }
    // latest_ is replaced on every tick, whether held or extrapolated, and onChanged fires each
    // time.
    latest_ = look;
    if (p.kind == PredictionKind::Extrapolated) {
        Log(LogChannel::Rotator, LogLevel::Debug, "predicted", p.seconds, "s ahead:", look.angles.azimuth,
            look.angles.elevation);
        session_.AimAt(look.angles.azimuth, look.angles.elevation);
    }
    // Held: the antenna stays where the last command sent it, rather than
    // swinging back to a report that is too old to trust.
    Changed();
}

void PredictedSteering::Changed()
{
    if (onChanged)
        onChanged();
}

std::string PredictedSteering::ShortText() const
{
    // Empty unless the position is extrapolated, so the panel shows nothing extra for a held one.
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        return {};
    return "predicted " + AngleText({latest_->angles.azimuth, latest_->angles.elevation});
}

std::string PredictedSteering::FullText() const
{
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        return {};
    // Distance is shown with one decimal, and the lead as whole seconds through Seconds.
    return ShortText() + " for " + latest_->callSign + ", " + FormatFixed(latest_->angles.distance, 0, 1) +
           " km away, " + Seconds(latest_->seconds) + " after its last report";
}

std::string PredictedSteering::HoldText() const
{
    if (!latest_)
        return {};
    switch (latest_->kind) {
    case PredictionKind::Extrapolated:
        return {};
    case PredictionKind::HeldTooOld:
        return "Not predicted for " + latest_->callSign + ": its last report is " + Seconds(latest_->age) +
               " old, more than PredictMaxSeconds; the antenna follows each poll.";
    case PredictionKind::HeldNoMotion:
        return "Not predicted for " + latest_->callSign +
               ": the data give no speed, track, vertical rate or time of position; the antenna follows each poll.";
    }
    // Reached only by a kind value outside the three listed.
    return {};
}
