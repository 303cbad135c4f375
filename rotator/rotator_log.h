#pragma once

#include <QLoggingCategory>

// What went to rotctld and came back, with timings. Switch on with
// QT_LOGGING_RULES="avistrel.rotator.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcRotator) // defined in log_sink.cpp
