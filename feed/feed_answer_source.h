#pragma once

#include <functional>
#include <optional>
#include <string>

#include "answer_source.h"
#include "feed_poll.h"
#include "query_address.h"
#include "receiver_clock.h"
#include "service_session.h"
#include "service_settings.h"

// ServiceSeconds as it holds for the station: 0 unless it is a whole number
// of seconds larger than PollSeconds and at most a day.
int ServiceSecondsOf(Station& station);

// The field program's answer source: the state-vector service through the
// service session (sign-in, credits, back-off), or a receiver's
// aircraft.json, by the stored address; or both at once, the receiver in
// Receiver beside the service in Add, fetched together.
class FeedAnswerSource : public AnswerSource {
public:
    bool MayQuery(Station& station) override;
    std::string Address(const StationState& state) override;
    std::string ShownAddress(const std::string& address) override;
    RunResult Fetch(Station& station, PumpEvents events) override;
    void ShowStatus(Station& station) override;
    void ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds) override;

    // The address of the receiver polled beside the service; empty when
    // there is none (Receiver empty, or Add itself a receiver's).
    std::string ReceiverBeside(Station& station) const;

    // The service's box when it is not the scatter point's (the path's cut);
    // asked before every query, none for scatter point ± radius.
    using BoxSource = std::function<std::optional<BoxEdges>()>;
    void SetServiceBox(BoxSource box) { serviceBox_ = std::move(box); }

    // How long a day's credits last at the box and cadence of now
    // (service_text.h); empty when the aircraft come from a receiver alone.
    std::string DayBudget(Station& station);

    // The service over the whole operating day: its account, waits and
    // credits. The account dialog signs in with it.
    ServiceSession& Session() { return service_; }

private:
    // The path's box, when one is set and holds.
    std::optional<BoxEdges> PathBox() const;
    // The service may be asked now: no wait holds, and its cadence allows it.
    bool ServiceDue(ServiceTime now) const;

    ServiceSession service_;
    BoxSource serviceBox_;
    int creditsPerQuery_ = 1; // of the box last asked for
    // A poll with a receiver beside the service: whether the service was
    // asked, and the receiver's fetch, both until the answers are read.
    std::string besideAddress_;
    bool serviceAsked_ = false;
    RunResult besideFetch_;
    // ServiceSeconds when it holds (larger than PollSeconds), else 0; when
    // the service was last asked, and what it answered.
    int cadence_ = 0;
    std::optional<SteadyTime> lastQuery_;
    std::optional<ServiceAnswer> lastAnswer_;
    // How far a receiver's clock is off ours, from its latest answers.
    ReceiverClock receiverClock_;
};
