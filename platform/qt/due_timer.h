#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include "rotator_connection.h"

// Sets a single-shot timer to fire at `due` (at once when it has passed),
// or stops it when nothing is due. `due` is on the steady clock itself.
inline void ArmAt(QTimer& timer, std::optional<RotatorTime> due)
{
    if (!due) {
        timer.stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - RotatorClock::now()).count();
    timer.start(static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX)));
}
