#include "form_lifecycle.h"

#include "message_pump.h"
#include "settings_file.h"

namespace {
constexpr int kCloseWaitMs = 100;
}

void FormCreate(Station& station)
{
    IniFileLesen(station);
    station.window.SetRawText("");
    station.window.ClearTrackList();
    station.state.TrackNr = 0;
    station.state.Running = false;
    station.window.SetTimerEnabled(false);
}

void FormClose(Station& station)
{
    // Stops a fetch in progress; its poll then publishes nothing more.
    station.closing = true;
    station.state.Running = false;
    station.window.SetTimerEnabled(false);
    WaitPumping(kCloseWaitMs);
    try {
        IniFileSchreiben(station);
    } catch (...) {
        // The window stays open and may poll again.
        station.closing = false;
        throw;
    }
}
