/*
 * Defines lcFeed, Qt's avistrel.feed category, enabled from warnings up by default.
 */
#include "feed_log.h"

Q_LOGGING_CATEGORY(lcFeed, "avistrel.feed", QtWarningMsg)
