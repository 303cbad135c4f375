#pragma once

#include <string>

#include "command_runner.h"
#include "station.h"

// The steps of a poll that depend on where aircraft come from. The plain
// source (plain_source.h) asks the state-vector service anonymously; a
// capability brings others (sign-in, credits, local receivers). The program
// sets the one its polls use in Station::source.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;

    // False while the source must not be asked (a rate-limit wait, a
    // back-off); the poll then only calls ShowStatus and ends.
    virtual bool MayQuery(Station& station) = 0;

    // The address the poll fetches (QueryUrl), and how the raw list's first
    // line shows it.
    virtual std::string Address(const StationState& state) = 0;
    virtual std::string ShownAddress(const std::string& address) = 0;

    // Fetches the address. Events are processed meanwhile as `events` says;
    // a close (Station::closing) stops the fetch.
    virtual RunResult Fetch(Station& station, PumpEvents events) = 0;

    // What the window shows of the source's state after a fetch.
    virtual void ShowStatus(Station& station) = 0;

    // Reads the fetch's result into both lists, the station's aircraft
    // records and the window. `clockSeconds` is when the answer arrived, in
    // seconds since 1970.
    virtual void ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds) = 0;
};

// The source the station's polls use: Station::source, or the plain one.
AnswerSource& SourceOf(Station& station);
