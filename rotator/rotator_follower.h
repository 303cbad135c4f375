#pragma once

#include <string>

#include "publication_listener.h"

class RotatorSession;

// Turns publications into rotator targets: a found aircraft's azimuth and
// elevation go to the session, the reset value holds the antenna where it is.
class RotatorFollower : public PublicationListener {
public:
    explicit RotatorFollower(RotatorSession& session) : session_(session) {}

    void Published(const std::string& value, bool aircraftFound) override;

private:
    RotatorSession& session_;
};
