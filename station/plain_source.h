#pragma once

#include "answer_source.h"

// The state-vector service, asked anonymously with curl and read by the
// walk. No sign-in, no credits, no receivers.
class PlainSource : public AnswerSource {
public:
    bool MayQuery(Station& station) override;
    std::string Address(const StationState& state) override;
    std::string ShownAddress(const std::string& address) override;
    RunResult Fetch(Station& station, PumpEvents events) override;
    void ShowStatus(Station& station) override;
    void ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds) override;
};
