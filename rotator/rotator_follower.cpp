#include "rotator_follower.h"

#include <optional>

#include "aim_rules.h"
#include "rotator_client.h"
#include "rotator_log.h"

void RotatorFollower::Published(const std::string& value, bool aircraftFound)
{
    const std::optional<Aim> angles = aircraftFound ? AnglesOfPublishedValue(value) : std::nullopt;
    if (!angles) {
        // A value whose angles do not read as numbers moves nothing either.
        if (aircraftFound)
            qCWarning(lcRotator) << "no angles in the published value" << QString::fromLatin1(value.c_str());
        client_.Hold();
        return;
    }
    client_.AimAt(angles->azimuth, angles->elevation);
}
