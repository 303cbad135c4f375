#pragma once

#include "station.h"

// The window's creation: reads the settings (which fill the input fields and
// convert the scatter point), empties both lists, no track chosen, data
// requests and the timer off.
void FormCreate(Station& station);

// The window's close: a fetch in progress stopped, data requests and the
// timer off, 100 ms of event processing, then the settings are written.
// Throws SettingsWriteError when they cannot be; the window should then stay
// open.
void FormClose(Station& station);
