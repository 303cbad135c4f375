#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A number the service sent in a response header.
struct HeaderNumber {
    enum class State { Absent, Valid, Garbled };
    State state = State::Absent;
    std::int64_t value = 0; // Valid only

    bool valid() const { return state == State::Valid; }
};

// Which of several differing values a repeated header counts as: the safe
// one is the fewest credits left, but the longest wait.
enum class Repeated { TakeSmallest, TakeLargest };

// A header value: digits, optionally several joined by "," (a repeated
// header). Blanks around each are ignored. Anything else, a negative number
// included, is Garbled; a number too large for 64 bits is held at the
// largest value.
HeaderNumber ReadHeaderNumber(std::string_view value, Repeated repeated);

// What curl told about one transfer on its error stream.
struct FetchReport {
    bool reported = false;   // the report line was there: curl ran the transfer to its end
    int exitCode = -1;       // curl's, 0 when the transfer worked
    int httpCode = 0;        // 0: no HTTP answer (or not an HTTP address)
    int redirects = 0;
    HeaderNumber remaining;  // X-Rate-Limit-Remaining
    HeaderNumber retryAfter; // X-Rate-Limit-Retry-After-Seconds
    std::vector<std::string> messages; // curl's own error lines, ours removed
};

// Reads the last report line among curl's error lines (a line that only
// looks like one, earlier on, is left as a message). Blank lines are dropped
// from the messages.
FetchReport ReadFetchReport(const std::vector<std::string>& errorLines);

// The same for a curl that may be older: one before 7.63 knows no
// %{stderr} and writes the report line last on standard output, after the
// answer; there it is taken out of `output`, with the line break in front
// of it. One before 7.75 leaves the exit code out (`exitStatus`, the
// process's, stands in), one before 7.84 writes "%header{...}" as it stands
// (no value). Only without a report line on the error stream.
FetchReport ReadFetchReport(const std::vector<std::string>& errorLines, std::vector<std::string>& output,
                            int exitStatus);
