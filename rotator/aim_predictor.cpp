/*
 * Steers the rotator ahead of a followed aircraft's last report while prediction is enabled.
 * Published decides for each published value whether the follower handles it or the once-a-second
 * Tick does; Tick re-reads the options, predicts the followed aircraft's position for now, turns
 * it into look angles from the station and aims only when the prediction extrapolated. The last
 * look is kept in latest_, and Changed is emitted so the texts built from it can be shown again.
 */
#include "aim_predictor.h"

#include <QTimer>
#include <chrono>

#include "angle_text.h"
#include "followed_line.h"
#include "format_fixed.h"
#include "predict_options.h"
#include "rotator_client.h"
#include "rotator_log.h"
#include "station.h"

namespace {

constexpr int kTickMs = 1000;

// Latin-1 for the log; each byte becomes one character.
QString Q(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

double UnixSeconds(WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Any missing field, including the time of position, leaves the prediction without motion.
std::optional<TMotion> MotionOf(const AircraftRecord& record)
{
    if (!record.positionTime || !record.groundSpeed || !record.track || !record.verticalRate)
        return std::nullopt;
    return TMotion{*record.positionTime, *record.groundSpeed, *record.track, *record.verticalRate};
}

std::string Seconds(double seconds) { return FormatFixed(seconds, 0, 0) + " s"; }

} // namespace

AimPredictor::AimPredictor(Station& station, RotatorClient& client, QObject* parent)
    : QObject(parent), station_(station), client_(client), follower_(client), timer_(new QTimer(this))
{
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &AimPredictor::Tick);
}

void AimPredictor::Published(const std::string& value, bool aircraftFound)
{
    // Prediction off, or no aircraft: ticking stops and the follower takes the value as it is.
    if (!aircraftFound || !ReadPredictOptions(LoadPredictSettings(station_.settings)).enabled) {
        Stop();
        follower_.Published(value, aircraftFound);
        return;
    }
    steering_ = true;
    timer_->start();
    // Ticks now, so latest_ describes this value before the check below.
    Tick();
    // The follower aims only when this tick did not extrapolate; otherwise the tick's own AimAt
    // has already steered.
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        follower_.Published(value, aircraftFound);
}

void AimPredictor::Stop()
{
    steering_ = false;
    timer_->stop();
    // Changed only when there was a look to clear, so a repeated Stop is silent.
    if (latest_) {
        latest_.reset();
        emit Changed();
    }
}

void AimPredictor::Tick()
{
    const StationState& st = station_.state;
    // Read on each tick, so a changed setting counts from the next tick on.
    const PredictOptions options = ReadPredictOptions(LoadPredictSettings(station_.settings));
    // Nothing is chosen unless steering is on, prediction is enabled and the station is running.
    const AircraftRecord* chosen =
        steering_ && options.enabled && st.Running ? FollowedAircraft(station_) : nullptr;
    if (!chosen) {
        // Nothing to aim at: the antenna stays where the last command sent it.
        if (latest_) {
            latest_.reset();
            emit Changed();
        }
        return;
    }

    // Positions are in the wall clock's seconds.
    const double now = UnixSeconds(station_.clock().wall);
    const TPrediction p = PredictPosition({chosen->latitude, chosen->longitude, chosen->altitude}, MotionOf(*chosen),
                                          now, options.maxSeconds);
    Look look;
    look.callSign = chosen->callSign;
    look.angles = LookAngleValues(st.QthLat, st.QthLon, st.QthAlt, p.position.lat, p.position.lon, p.position.height);
    look.kind = p.kind;
    look.seconds = p.seconds;
    // Age 0 when the record has no time of position.
    look.age = chosen->positionTime ? now - *chosen->positionTime : 0;
    // Logged only when the kind or the aircraft changes, not on every tick.
    if (!latest_ || latest_->kind != look.kind || latest_->callSign != look.callSign) {
        if (look.kind == PredictionKind::Extrapolated)
            qCInfo(lcRotator) << "predicting" << Q(look.callSign);
        else
            qCInfo(lcRotator) << Q(look.callSign) << "not predicted:"
                              << (look.kind == PredictionKind::HeldTooOld ? "report too old" : "no motion data");
    }
    latest_ = look;
    if (p.kind == PredictionKind::Extrapolated) {
        qCDebug(lcRotator) << "predicted" << p.seconds << "s ahead:" << look.angles.azimuth << look.angles.elevation;
        client_.AimAt(look.angles.azimuth, look.angles.elevation);
    }
    // Held: the antenna stays where the last command sent it, rather than
    // swinging back to a report that is too old to trust.
    emit Changed();
}

std::string AimPredictor::ShortText() const
{
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        return {};
    // Empty unless the last tick extrapolated.
    return "predicted " + AngleText({latest_->angles.azimuth, latest_->angles.elevation});
}

std::string AimPredictor::FullText() const
{
    if (!latest_ || latest_->kind != PredictionKind::Extrapolated)
        return {};
    return ShortText() + " for " + latest_->callSign + ", " + FormatFixed(latest_->angles.distance, 0, 1) +
           " km away, " + Seconds(latest_->seconds) + " after its last report";
}

std::string AimPredictor::HoldText() const
{
    if (!latest_)
        return {};
    switch (latest_->kind) {
    case PredictionKind::Extrapolated:
        return {};
    case PredictionKind::HeldTooOld:
        // The age is the one stored by the last tick, not recomputed.
        return "Not predicted for " + latest_->callSign + ": its last report is " + Seconds(latest_->age) +
               " old, more than PredictMaxSeconds; the antenna follows each poll.";
    case PredictionKind::HeldNoMotion:
        return "Not predicted for " + latest_->callSign +
               ": the data give no speed, track, vertical rate or time of position; the antenna follows each poll.";
    }
    // Reached only for a value outside the enum's names.
    return {};
}
