/*
 * Defines the rotator's logging category, showing info and above by default.
 */
#include "rotator_log.h"

Q_LOGGING_CATEGORY(lcRotator, "avistrel.rotator", QtInfoMsg)
