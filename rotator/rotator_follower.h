#pragma once

#include <string>

#include "publication_listener.h"

class RotatorClient;

// Turns publications into rotator targets: a found aircraft's azimuth and
// elevation go to the client, the reset value holds the antenna where it is.
class RotatorFollower : public PublicationListener {
public:
    explicit RotatorFollower(RotatorClient& client) : client_(client) {}

    void Published(const std::string& value, bool aircraftFound) override;

private:
    RotatorClient& client_;
};
