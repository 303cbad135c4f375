#pragma once

#include <QLoggingCategory>

// avistrel.feed as a Qt category (defined with the log sink), for code that
// still writes to it through Qt's own macros rather than Log().
Q_DECLARE_LOGGING_CATEGORY(lcFeed)
