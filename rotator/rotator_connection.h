#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The clock every wait of the rotator's conversations runs on: steady, so
// that setting the computer's clock neither stretches nor cuts a timeout.
using RotatorClock = std::chrono::steady_clock;
using RotatorTime = RotatorClock::time_point;

// One TCP connection to a rotctld at a time, as the platform's sockets give
// it. Nothing here waits: the outcome comes back later through the
// RotatorConnectionEvents of whoever opened it.
class RotatorConnection {
public:
    virtual ~RotatorConnection() = default;

    // Drops any connection before and starts one to host:port (a name, an
    // IPv4 or an IPv6 address), past any proxy. May report an error before it
    // returns.
    virtual void Open(const std::string& host, int port) = 0;
    // Queues bytes on the open connection.
    virtual void Write(std::string_view bytes) = 0;
    // Drops the connection at once; it reports nothing more.
    virtual void Close() = 0;
    // Writes the last bytes and closes once the daemon has closed too, or
    // after a second at most. Reports nothing more; a new Open may follow at
    // once.
    virtual void Leave(std::string_view lastBytes) = 0;
};

// What an open connection reports.
class RotatorConnectionEvents {
public:
    virtual ~RotatorConnectionEvents() = default;

    virtual void OnConnected() = 0;
    virtual void OnReceived(std::string_view bytes) = 0;
    // Refused, not found, lost: `reason` is short and lower case ("connection
    // refused", "host not found", "the daemon closed the connection").
    virtual void OnError(const std::string& reason) = 0;
    // The daemon closed the connection without an error being reported.
    virtual void OnClosed() = 0;
};
