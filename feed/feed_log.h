#pragma once

#include <QLoggingCategory>

// avistrel.feed: what was fetched, what came back and what was listed.
// Debug and info are off unless QT_LOGGING_RULES switches them on.
Q_DECLARE_LOGGING_CATEGORY(lcFeed)
