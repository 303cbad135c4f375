#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "message_pump.h"
#include "text_list.h"

// What to run. `program` is an absolute path or a name found in an absolute
// PATH entry; nothing else is tried (never the current directory, nor a
// relative entry such as "." or "bin"). There is no shell: each
// argument reaches the child as one argument, its bytes as given on Linux.
// On Windows every byte of 0x80 or more (and a zero byte) goes as "%XX", so
// that the child's command line is plain ASCII: meant for addresses, which a
// server reads the same either way.
struct RunRequest {
    std::string program;
    std::vector<std::string> arguments;
    // Written to the child's standard input before it starts, which is then
    // closed. It must fit a pipe (kMaxRunInput); a larger one is refused
    // with NotStarted. Meant for a secret or a header, never for a file.
    // Empty: standard input is the null device.
    std::string input;
    // A child still running after this is stopped (TimedOut).
    int timeoutMs = 30000;
    // Bytes of standard output kept at most; a child that writes more is
    // stopped at once (TooLarge).
    std::int64_t outputLimit = std::int64_t{256} * 1024 * 1024;
    // Events processed while the child runs. A caller that holds back user
    // input by itself may let everything through.
    PumpEvents events = PumpEvents::ExceptUserInput;
};

constexpr std::size_t kMaxRunInput = 64 * 1024;
// Standard error is kept up to this many bytes; the rest is read and dropped.
constexpr std::size_t kMaxRunErrors = 4 * 1024 * 1024;

enum class RunOutcome {
    NotStarted, // no such program, not executable, input too large, or cancelled before
    Exited,     // ended by itself; exitCode holds its exit status
    Crashed,    // ended by a signal (an exception on Windows); exitCode holds its number
    TimedOut,   // stopped at the bound
    TooLarge,   // stopped for writing more than outputLimit
    Cancelled,  // stopped because *cancel became true or the application quit
};

struct RunResult {
    RunOutcome outcome = RunOutcome::NotStarted;
    int exitCode = 0;
    // Empty unless the child ended by itself (Exited or Crashed): a cut-off
    // answer is no answer.
    TextList output;
    TextList errors;
    // Bytes of standard output read, including those that made it TooLarge.
    std::int64_t outputBytes = 0;
};

// Platform seam, one implementation per platform (Qt with posix_spawn on
// Linux, CreateProcess on Windows).
//
// Runs the request's program as a child and returns once it has ended.
// Meanwhile the program's events go on being processed (request.events), so
// the window repaints and DDE requests are answered; handlers may run nested
// in this call. When the child is stopped (time-out, too much output, *cancel
// turned true, the application told to quit) it is killed with everything it
// started. No handle and no child process outlives the call. `cancel` is
// looked at several times a second and may be set from any thread or from a
// handler that runs nested here.
RunResult RunCaptured(const RunRequest& request, const std::atomic<bool>* cancel = nullptr);

// The older form: output and errors as lines. Returns false, leaving both
// lists as they were, when the child cannot be started; true otherwise,
// whatever the child's exit status. A stopped child leaves both lists empty.
// The same on every platform, on top of the form above.
inline bool RunCaptured(const std::string& program, const std::vector<std::string>& arguments, TextList& output,
                        TextList& errors, int timeoutMs)
{
    RunRequest request;
    request.program = program;
    request.arguments = arguments;
    request.timeoutMs = timeoutMs;
    RunResult result = RunCaptured(request);
    if (result.outcome == RunOutcome::NotStarted)
        return false;
    output = std::move(result.output);
    errors = std::move(result.errors);
    return true;
}
