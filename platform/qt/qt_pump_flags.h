#pragma once

#include <QEventLoop>

#include "message_pump.h"

// The seam's choice of events as Qt's event loop takes it.
inline QEventLoop::ProcessEventsFlags QtEventFlags(PumpEvents events)
{
    return events == PumpEvents::ExceptUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}
