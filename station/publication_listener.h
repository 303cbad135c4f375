#pragma once

#include <string>

// Told of the followed aircraft (followed_line.h) once per poll, after the
// DDE item got every value of the poll, and of every reset. Lets a device
// follow the chosen aircraft without the follower knowing of it. When two
// aircraft share the chosen call sign, the DDE item gets both values; a
// listener hears only the chosen one's.
class PublicationListener {
public:
    virtual ~PublicationListener() = default;

    // `value` is a published text ("CALL/az/el/dist", or the reset value);
    // `aircraftFound` is false for the reset value.
    virtual void Published(const std::string& value, bool aircraftFound) = 0;
};
