/*
 * Turns a ReceiverReading into two things: the panel's one-line status and the note lines for the
 * raw-data list, with one case for each ReceiverOutcome. The panel text sums the reading up, while
 * the notes say what was left out and why.
 */
#include "receiver_texts.h"

#include <cmath>

#include "format_fixed.h"

namespace {

std::string Seconds(double seconds)
{
    return FormatFixed(seconds, 0, 1) + " s";
}

std::string Count(std::size_t count)
{
    return std::to_string(count);
}

} // namespace

std::string ReceiverPanelText(const ReceiverReading& reading)
{
    switch (reading.outcome) {
    case ReceiverOutcome::Read:
        return "Receiver: " + Count(reading.total) + " aircraft, " + Count(reading.inBox) + " in the box, newest " +
               Seconds(reading.newestAge.value_or(reading.answerAge)) + " old";
    case ReceiverOutcome::Stale:
        return "Receiver: stale, answer " + Seconds(reading.answerAge) + " old, no aircraft listed";
    case ReceiverOutcome::ClockAhead:
        // answerAge is our clock minus "now", so it is negative when the receiver is ahead;
        // negating it shows the lead as a positive number.
        return "Receiver: clock " + Seconds(-reading.answerAge) + " ahead, no aircraft listed";
    case ReceiverOutcome::NoTime:
        return "Receiver: answer without time, no aircraft listed";
    case ReceiverOutcome::NoAircraftArray:
        return "Receiver: answer without aircraft list";
    case ReceiverOutcome::NotJson:
        // Falls out of the switch so that the final return also covers any value outside the enum.
        break;
    }
    return "Receiver: answer is not JSON";
}

std::vector<std::string> ReceiverNotes(const ReceiverReading& reading)
{
    std::vector<std::string> notes;
    switch (reading.outcome) {
    case ReceiverOutcome::Read:
        if (reading.unreadable > 0)
            notes.push_back(" -- " + Count(reading.unreadable) + " aircraft with unreadable fields left out --");
        // inBox counts every fresh position in the box, but only up to kReceiverMaxListed are
        // listed: an inBox of 10250 with 10000 listed gives 250 more.
        if (reading.inBox > reading.listed.size())
            notes.push_back(" -- " + Count(reading.inBox - reading.listed.size()) +
                            " more aircraft in the box not listed --");
        break;
    case ReceiverOutcome::Stale:
        notes.push_back(" -- Receiver answer is " + Seconds(reading.answerAge) +
                        " old: receiver stopped? No aircraft listed --");
        break;
    case ReceiverOutcome::ClockAhead:
        notes.push_back(" -- Receiver time is " + Seconds(-reading.answerAge) +
                        " ahead of this computer's clock: no aircraft listed --");
        break;
    case ReceiverOutcome::NoTime:
        notes.push_back(" -- Receiver answer has no \"now\" time, its age is unknown: no aircraft listed --");
        break;
    case ReceiverOutcome::NoAircraftArray:
        notes.push_back(" -- Receiver answer has no \"aircraft\" array --");
        break;
    case ReceiverOutcome::NotJson:
        notes.push_back(" -- Receiver answer is not JSON: " + reading.detail + " --");
        break;
    }
    return notes;
}
