#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "message_pump.h"
#include "service_session.h"

// One curl run as the service session asks for it: no shell, the arguments'
// bytes as given (those that are not UTF-8 as %XX), `input` (a secret or a
// token, as curl config text) on standard input and never as an argument.
// A run that was stopped or never started reports no answer, with the reason
// as its message. `cancel` and `events` are those of RunCaptured. Safe to
// call from a worker thread.
ServiceFetch RunCurl(const std::vector<std::string>& arguments, const std::string& input, int timeoutMs,
                     const std::atomic<bool>* cancel = nullptr, PumpEvents events = PumpEvents::ExceptUserInput);

// Runs `curl --version` (as the fetches find curl) and returns
// CurlTooOldText of what it printed: empty when curl is recent enough or
// did not run. Meant for a worker thread at start, so that nothing waits.
std::string CurlVersionProblem(int timeoutMs = 10000);
