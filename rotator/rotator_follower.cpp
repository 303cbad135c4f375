#include "rotator_follower.h"

#include <optional>

#include "aim_rules.h"
#include "log_sink.h"
#include "rotator_session.h"

void RotatorFollower::Published(const std::string& value, bool aircraftFound)
{
    const std::optional<Aim> angles = aircraftFound ? AnglesOfPublishedValue(value) : std::nullopt;
    if (!angles) {
        // A value whose angles do not read as numbers moves nothing either.
        if (aircraftFound)
            Log(LogChannel::Rotator, LogLevel::Warning, "no angles in the published value", value);
        session_.Hold();
        return;
    }
    session_.AimAt(angles->azimuth, angles->elevation);
}
