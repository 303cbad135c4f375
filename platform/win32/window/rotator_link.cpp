/*
 * Connects the rotator session to Windows. The constructor points the session's and the steering's
 * callbacks at two window timers, the status-bar indicator and the onChanged observer, then
 * configures the session from the stored settings. The session's due time drives one timer through
 * ArmSession, which re-arms itself after each tick. The steering turns a one-second timer on and
 * off. The dialog writes the chosen settings back and then either switches the session off or
 * reconfigures it. The destructor detaches the publication listener and clears the callbacks the
 * constructor set on the session and the steering.
 */
#include "rotator_link.h"

#include "rotator_dialog.h"
#include "rotator_options.h"
#include "rotator_settings.h"
#include "station.h"

namespace {

// Two distinct ids on the same TimerWindow, so the session's timer and the prediction's tick start
// and stop independently of each other.
constexpr UINT_PTR kSessionTimer = 1;
constexpr UINT_PTR kPredictTimer = 2;
constexpr unsigned kPredictTickMs = 1000;
// Room for the mark and its square.

StatusIndicators::Condition ConditionOf(RotatorSession::State state)
{
    // Only Off, Connecting and Ready map to their own conditions; the three failure states, and
    // any other value, break out to the Fault return below.
    switch (state) {
    case RotatorSession::State::Off: return StatusIndicators::Condition::Off;
    case RotatorSession::State::Connecting: return StatusIndicators::Condition::Waiting;
    case RotatorSession::State::Ready: return StatusIndicators::Condition::Good;
    case RotatorSession::State::BadSettings:
    case RotatorSession::State::NotReachable:
    case RotatorSession::State::Faulty: break;
    }
    return StatusIndicators::Condition::Fault;
}

} // namespace

// Members are built in declaration order: timers_ and socket_ before session_, which is given
// socket_, and predictSettings_ before steering_, which is given it.
RotatorLink::RotatorLink(Station& station, StatusIndicators& indicators, HWND owner)
    : station_(station),
      indicators_(indicators),
      owner_(owner),
      session_(socket_, RotatorSession::Timing{}),
      predictSettings_(LoadPredictSettings(station.settings)),
      steering_(station, predictSettings_, [&station] { return station.clock().wall; }, session_)
{
    // The session is hooked to the socket and its callbacks are set before the Configure call
    // below, so the due time and status that Configure reports already arm the timer and update
    // the indicator.
    socket_.ReportTo(session_);
    session_.onDueChanged = [this](std::optional<RotatorTime> due) { ArmSession(due); };
    session_.onStatusChanged = [this] { ShowStatus(); };
    session_.onAnswered = [this](RotatorSession::Command, int) {
        if (onChanged)
            onChanged();
    };
    steering_.onChanged = [this] { ShowStatus(); };
    // The one-second prediction tick runs only between the steering's reports of on and off.
    steering_.onSteering = [this](bool on) {
        if (on)
            timers_.Start(kPredictTimer, kPredictTickMs, [this] { steering_.Tick(); });
        else
            timers_.Stop(kPredictTimer);
    };
    part_ = indicators_.Add("&Rotator...", "Double-click to set up the rotator.", [this] { OpenDialog(); });
    station_.publicationListener = &steering_;
    session_.Configure(ReadRotatorOptions(LoadRotatorSettings(station_.settings)));
    ShowStatus();
}

RotatorLink::~RotatorLink()
{
    // Cleared only while it still points at this link's steering, so a listener installed
    // elsewhere in the meantime is left in place.
    if (station_.publicationListener == &steering_)
        station_.publicationListener = nullptr;
    session_.onStatusChanged = nullptr;
    session_.onAnswered = nullptr;
    session_.onDueChanged = nullptr;
    steering_.onChanged = nullptr;
    steering_.onSteering = nullptr;
}

// One timer at the session's next due time; a tick that leaves NextDue
// where it was reports no change, so the timer is armed again here.
void RotatorLink::ArmSession(std::optional<RotatorTime> due)
{
    // The tick re-arms from NextDue itself, because onDueChanged fires only when the due time
    // changes.
    timers_.ArmAt(kSessionTimer, due, [this] {
        session_.Tick();
        ArmSession(session_.NextDue());
    });
}

void RotatorLink::OpenDialog()
{
    // A second double click while it is open changes nothing.
    if (inDialog_)
        return;
    inDialog_ = true;
    const std::optional<RotatorChoice> choice =
        RunRotatorDialog(owner_, LoadRotatorSettings(station_.settings), session_.state() != RotatorSession::State::Off);
    inDialog_ = false;
    if (!choice)
        return;
    // The settings are stored in both branches, so a choice that switches the rotator off still
    // keeps the host, port and other values entered.
    StoreRotatorSettings(station_.settings, choice->settings);
    if (choice->switchedOff)
        session_.SwitchOff();
    else
        session_.Configure(ReadRotatorOptions(choice->settings));
}

void RotatorLink::ShowStatus()
{
    // The steering's full text is appended only when its short text is non-empty, and the hold
    // text goes on its own line, e.g. "session; steering" then a newline and the hold.
    std::string full = session_.FullText();
    if (!steering_.ShortText().empty())
        full += "; " + steering_.FullText();
    const std::string held = steering_.HoldText();
    if (!held.empty())
        full += "\n" + held;
    // onChanged is called on every status change as well as on every answer the session reports.
    indicators_.Set(part_, "ROT", full, ConditionOf(session_.state()));
    if (onChanged)
        onChanged();
}
