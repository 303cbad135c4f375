#pragma once

#include <windows.h>

#include <functional>

#include "predict_settings.h"
#include "predicted_steering.h"
#include "rotator_session.h"
#include "rotctld_socket_win32.h"
#include "status_indicators.h"
#include "timer_window.h"

struct Station;

// The rotator on Windows: the session on a Winsock socket, one window timer
// at the session's NextDue, the prediction's once-a-second timer while it
// steers, the indicator in the status bar and the settings dialog. The
// station's publications go to the prediction's steering.
class RotatorLink {
public:
    // Starts the session with the station's rotator settings. `owner` is the
    // dialog's owner.
    RotatorLink(Station& station, StatusIndicators& indicators, HWND owner);
    ~RotatorLink();
    RotatorLink(const RotatorLink&) = delete;
    RotatorLink& operator=(const RotatorLink&) = delete;

    // The settings dialog, as a double click on the indicator opens it.
    void OpenDialog();

    RotatorSession& session() { return session_; }
    // Told when the antenna's position or the prediction changed, for the
    // sky view.
    std::function<void()> onChanged;
    PredictedSteering& steering() { return steering_; }

private:
    void ShowStatus();
    void ArmSession(std::optional<RotatorTime> due);

    Station& station_;
    StatusIndicators& indicators_;
    HWND owner_;
    int part_ = -1;
    // Timers and socket outlive the session, which says "q" on its way out.
    TimerWindow timers_;
    RotctldSocketWin32 socket_;
    RotatorSession session_;
    // Read from the settings file once, at the start.
    PredictSettings predictSettings_;
    PredictedSteering steering_;
    bool inDialog_ = false;
};

