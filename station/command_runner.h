#pragma once

#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "text_list.h"

// Runs `program` with `arguments` as a child process, without any shell in
// between, and collects its standard output and standard error separately as
// lines (cut like a text list's lines). `program` is an absolute path or a
// name found on PATH; nothing else is tried. Standard input is empty.
//
// Returns once the child has ended. Meanwhile the program's events go on
// being processed, user input excepted, so the window repaints and D-Bus
// requests are answered. A child still running after `timeoutMs` is killed
// together with everything it started, and both lists are then emptied: a
// cut-off answer is no answer. The same happens when the application is told
// to quit while the child runs.
//
// Returns false, leaving both lists as they were, when the child cannot be
// started; true otherwise, whatever the child's exit status. No descriptor
// and no child process outlives the call.
bool RunCaptured(const QString& program, const QStringList& arguments,
                 TextList& output, TextList& errors, int timeoutMs);

// Processes the events that arrive during `ms` milliseconds and returns once
// they have passed, sleeping while none arrive. One pass over the pending
// events always runs, also for 0 or less.
void WaitPumping(int ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
