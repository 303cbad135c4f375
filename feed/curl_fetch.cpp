#include "curl_fetch.h"

#include "argument_text.h"
#include "command_runner.h"
#include "fetch_options.h"

namespace {

// Why a curl run gave no answer, for the service panel.
std::string NoAnswerReason(RunOutcome outcome, int timeoutMs)
{
    switch (outcome) {
    case RunOutcome::NotStarted: return "curl could not be started";
    case RunOutcome::Exited: return "";
    case RunOutcome::Crashed: return "curl crashed";
    case RunOutcome::TimedOut: return "no answer within " + std::to_string(timeoutMs / 1000) + " s";
    case RunOutcome::TooLarge: return "the answer was too large";
    case RunOutcome::Cancelled: return "cancelled";
    }
    return "";
}

} // namespace

ServiceFetch RunCurl(const std::vector<std::string>& arguments, const std::string& input, int timeoutMs,
                     const std::atomic<bool>* cancel, PumpEvents events)
{
    RunRequest request;
    request.program = "curl";
    // The address's bytes reach curl as stored; only those that are not
    // UTF-8 go as %XX.
    for (const std::string& argument : arguments)
        request.arguments.push_back(ArgumentText(argument));
    request.input = input;
    request.timeoutMs = timeoutMs;
    request.events = events;
    RunResult result = RunCaptured(request, cancel);
    ServiceFetch fetch;
    fetch.report = ReadFetchReport(result.errors, result.output, result.exitCode);
    fetch.output = std::move(result.output);
    if (result.outcome != RunOutcome::Exited) {
        // Stopped or never started: whatever curl printed is no answer.
        fetch.report.reported = false;
        fetch.report.messages.push_back(NoAnswerReason(result.outcome, timeoutMs));
    }
    return fetch;
}


std::string CurlVersionProblem(int timeoutMs)
{
    RunRequest request;
    request.program = "curl";
    request.arguments = {"--version"};
    request.timeoutMs = timeoutMs;
    request.outputLimit = 64 * 1024;
    const RunResult result = RunCaptured(request);
    return result.outcome == RunOutcome::Exited ? CurlTooOldText(result.output) : std::string();
}
