#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "look_angles.h"
#include "motion_prediction.h"
#include "predict_settings.h"
#include "publication_listener.h"
#include "rotator_follower.h"

struct Station;
class RotatorSession;

// Steers the rotator between polls to where the chosen aircraft is now, not
// where it was when last reported. Once a second, while data requests are on
// and a track is chosen, it moves the chosen aircraft of the latest poll
// (FollowedAircraft) on along its track and aims at the look angles of that
// position, under the rotator's step rule.
//
// It stands in the station's publication chain in front of the follower:
// the published value is untouched, but a found aircraft whose motion is
// known is aimed at by prediction from the moment of its publication; one
// without motion is aimed at by the published text, as without prediction.
// The reset value stops the prediction's steering and holds the antenna.
//
// The time comes from `clock` and the seconds from the platform's timer,
// which calls Tick once a second while Steering(); tests need not wait.
class PredictedSteering : public PublicationListener {
public:
    using WallClock = std::chrono::system_clock;

    // Every argument outlives the steering; the settings are read at each
    // tick, so a change applies at the next.
    PredictedSteering(const Station& station, const PredictSettings& settings,
                      std::function<WallClock::time_point()> clock, RotatorSession& session);

    void Published(const std::string& value, bool aircraftFound) override;
    // One step of the once-a-second loop.
    void Tick();
    // Whether the ticks are wanted.
    bool Steering() const { return steering_; }

    struct Look {
        std::string callSign;
        TLookAngles angles;
        PredictionKind kind;
        double seconds; // ahead of the aircraft's report
        double age;     // of the report, seconds (when its time is known)
    };
    // The chosen aircraft's latest predicted look angles; empty while
    // prediction does not steer.
    const std::optional<Look>& Latest() const { return latest_; }
    // "predicted 123.4° / 5.2°" for the panel, and the same with the call
    // sign, distance and lead for a screen reader (UTF-8); empty unless the
    // position is extrapolated. The panel then reads as without prediction.
    std::string ShortText() const;
    std::string FullText() const;
    // Why the chosen aircraft's position is held, for the tooltip; empty
    // unless it is.
    std::string HoldText() const;

    // Latest changed.
    std::function<void()> onChanged;
    // Steering began again (true: the next tick is due a second from now)
    // or ended (false).
    std::function<void(bool steering)> onSteering;

private:
    void Stop();
    void Changed();

    const Station& station_;
    const PredictSettings& settings_;
    std::function<WallClock::time_point()> clock_;
    RotatorSession& session_;
    RotatorFollower follower_; // steers by the published text
    bool steering_ = false;
    std::optional<Look> latest_;
};
