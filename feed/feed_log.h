#pragma once

#include <QLoggingCategory>

// avistrel.feed: what was fetched, what came back and what was listed.
// Switched on with QT_LOGGING_RULES="avistrel.feed.debug=true". Never a
// secret or a token in it: at most a length or the last four characters.
Q_DECLARE_LOGGING_CATEGORY(lcFeed) // defined in log_sink.cpp
