#pragma once

#include <string>

// Told of every publication, after the DDE item got the value. Lets a device
// follow the chosen aircraft without the follower knowing of it.
class PublicationListener {
public:
    virtual ~PublicationListener() = default;

    // `value` is the published text ("CALL/az/el/dist", or the reset value);
    // `aircraftFound` is false for the reset value.
    virtual void Published(const std::string& value, bool aircraftFound) = 0;
};
