#pragma once

#include <QObject>

#include <functional>
#include <string>

// Asks curl for its version on a worker thread, so that the window does not
// wait, then hands what it lacks (CurlVersionProblem) to `done` on `owner`'s
// thread; `done` is not called when nothing is wrong or `owner` is gone.
void CheckCurlVersion(QObject* owner, std::function<void(const std::string& problem)> done);
