#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <atomic>

#include "text_list.h"

// What to run. `program` is an absolute path or a name found on PATH; nothing
// else is tried (never the current directory). There is no shell: each
// argument reaches the child as one argument, as its UTF-8 bytes.
struct RunRequest {
    QString program;
    QStringList arguments;
    // Written to the child's standard input before it starts, which is then
    // closed. It must fit a pipe (kMaxRunInput); a larger one is refused
    // with NotStarted. Meant for a secret or a header, never for a file.
    // Empty: standard input is /dev/null.
    QByteArray input;
    // A child still running after this is stopped (TimedOut).
    int timeoutMs = 30000;
    // Bytes of standard output kept at most; a child that writes more is
    // stopped at once (TooLarge).
    qint64 outputLimit = qint64{256} * 1024 * 1024;
};

constexpr qsizetype kMaxRunInput = 64 * 1024;
// Standard error is kept up to this many bytes; the rest is read and dropped.
constexpr qsizetype kMaxRunErrors = 4 * 1024 * 1024;

enum class RunOutcome {
    NotStarted, // no such program, not executable, input too large, or cancelled before
    Exited,     // ended by itself; exitCode holds its exit status
    Crashed,    // ended by a signal; exitCode holds the signal's number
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
    qint64 outputBytes = 0;
};

// Runs the request's program as a child in a process group of its own and
// returns once it has ended. Meanwhile the program's events go on being
// processed, user input excepted, so the window repaints and D-Bus requests
// are answered; handlers may run nested in this call. When the child is
// stopped (time-out, too much output, *cancel turned true, the application
// told to quit) its whole process group is killed. No descriptor and no child
// process outlives the call. `cancel` is looked at several times a second and
// may be set from any thread or from a handler that runs nested here.
RunResult RunCaptured(const RunRequest& request, const std::atomic<bool>* cancel = nullptr);

// The older form: output and errors as lines. Returns false, leaving both
// lists as they were, when the child cannot be started; true otherwise,
// whatever the child's exit status. A stopped child leaves both lists empty.
bool RunCaptured(const QString& program, const QStringList& arguments,
                 TextList& output, TextList& errors, int timeoutMs);

// Processes the events that arrive during `ms` milliseconds and returns once
// they have passed, sleeping while none arrive. One pass over the pending
// events always runs, also for 0 or less.
void WaitPumping(int ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
