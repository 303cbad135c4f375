#pragma once

#include "answer_source.h"
#include "receiver_clock.h"
#include "service_session.h"
#include "service_settings.h"

// The field program's answer source: the state-vector service through the
// service session (sign-in, credits, back-off), or a receiver's
// aircraft.json, by the stored address.
class FeedAnswerSource : public AnswerSource {
public:
    bool MayQuery(Station& station) override;
    std::string Address(const StationState& state) override;
    std::string ShownAddress(const std::string& address) override;
    RunResult Fetch(Station& station, PumpEvents events) override;
    void ShowStatus(Station& station) override;
    void ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds) override;

    // The service over the whole operating day: its account, waits and
    // credits. The account dialog signs in with it.
    ServiceSession& Session() { return service_; }

private:
    ServiceSession service_;
    // How far a receiver's clock is off ours, from its latest answers.
    ReceiverClock receiverClock_;
};
