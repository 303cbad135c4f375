#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rotator_address.h"
#include "rotator_connection.h"
#include "rotctld_protocol.h"

// One look at a rotator, for the settings dialog's test: connects, reads the
// position with "p", says "q" and reports. Never waits; a newer Start drops
// the one before. The platform drives it as it drives RotatorSession.
class PositionProbe : public RotatorConnectionEvents {
public:
    explicit PositionProbe(RotatorConnection& connection, std::function<RotatorTime()> clock = RotatorClock::now);
    PositionProbe(const PositionProbe&) = delete;
    PositionProbe& operator=(const PositionProbe&) = delete;

    void Start(const RotatorAddress& address, int timeoutMs = 5000);
    // Drops a test under way without a report.
    void Cancel();
    bool Running() const { return open_; }

    // Ends a test whose time is up.
    void Tick();
    std::optional<RotatorTime> NextDue() const { return deadline_; }

    void OnConnected() override;
    void OnReceived(std::string_view bytes) override;
    void OnError(const std::string& reason) override;
    void OnClosed() override;

    // ok: the position was read. text: "at 120.1° / 4.8°" or why not (UTF-8).
    std::function<void(bool ok, const std::string& text)> onFinished;
    // NextDue moved; the platform's timer follows it.
    std::function<void(std::optional<RotatorTime> due)> onDueChanged;

private:
    void End(bool ok, const std::string& text);
    void SetDeadline(std::optional<RotatorTime> deadline);

    RotatorConnection& connection_;
    std::function<RotatorTime()> clock_;
    bool open_ = false;
    bool connected_ = false;
    int timeoutMs_ = 0;
    std::optional<RotatorTime> deadline_;
    LineReader reader_;
    ReplyCollector reply_{ReplyCollector::Expect::Position};
};
