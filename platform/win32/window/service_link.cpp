// The main window's side of the service session: its indicator in the
// status bar, the countdown between polls and the account stored in the
// Credential Manager.
#include <optional>
#include <thread>

#include "account_dialog_win32.h"
#include "credential_store.h"
#include "curl_fetch.h"
#include "main_window.h"
#include "receiver_texts.h"
#include "source_choice.h"
#include "window_ids.h"

namespace {

// Between polls only a wait's countdown changes.
constexpr UINT kServiceClockMs = 1000;

} // namespace

int TForm1::AddIndicator(const std::string& menuEntry, const std::string& tipNote, StatusIndicators::Action action)
{
    return indicators_.Add(menuEntry, tipNote, std::move(action));
}

void TForm1::SetIndicator(int index, const std::string& mark, const std::string& fullText)
{
    indicators_.Set(index, mark, fullText);
}

void TForm1::StartService()
{
    serviceIndicator_ = AddIndicator("&Account...", "Double-click for the account dialog.", [this] { OpenAccountDialog(); });
    receiverIndicator_ = AddIndicator("", "", nullptr);
    // Typed into the account dialog first, that choice would stand; at
    // start nothing is typed yet.
    const CredentialStore::Result stored = CredentialStore::Load();
    if (stored.outcome == CredentialStore::Outcome::Done && !source_.Session().GetCredentials())
        source_.Session().SetCredentials(stored.credentials);
    RefreshServiceStatus();
    SetTimer(form_, kServiceClockTimerId, kServiceClockMs, nullptr);
    CheckCurlVersion();
}

void TForm1::CheckCurlVersion()
{
    // An older curl (Windows 10's first builds have 7.55) still fetches;
    // the indicator says what goes unread.
    std::thread([form = form_, problem = curlProblem_] {
        *problem = CurlVersionProblem();
        if (!problem->empty())
            PostMessageA(form, kMsgCurlChecked, 0, 0);
    }).detach();
}

void TForm1::RefreshServiceStatus()
{
    // Without a receiver beside the service its indicator stays blank.
    if (!source_.ReceiverBeside(station_).empty()) {
        if (indicators_.FullText(receiverIndicator_).empty())
            SetReceiverStatus(kReceiverNotAskedYet);
    } else if (!indicators_.FullText(receiverIndicator_).empty()) {
        SetIndicator(receiverIndicator_, "", "");
    }
    // A receiver's text stands until the next poll replaces it; the
    // service's says nothing about a receiver.
    if (SourceOfAddress(station_.state.QueryBase) == FeedSource::Receiver) {
        if (indicators_.FullText(serviceIndicator_).empty())
            SetServiceStatus(kReceiverNotAskedYet);
        return;
    }
    SetServiceStatus(source_.Session().StatusText(station_.clock()));
}

void TForm1::SetServiceStatus(const std::string& text)
{
    // The service's full text ends with what a day's credits give.
    const bool receiver = text.rfind("Receiver", 0) == 0;
    const std::string budget = text.rfind("OpenSky", 0) == 0 ? source_.DayBudget(station_) : std::string();
    SetIndicator(serviceIndicator_, receiver ? "RX" : "OS", budget.empty() ? text : text + "\n" + budget);
}

void TForm1::SetReceiverStatus(const std::string& text)
{
    SetIndicator(receiverIndicator_, "RX", text);
}

void TForm1::OpenAccountDialog()
{
    AccountDialog dialog(
        source_.Session(), [this] { return LoadServiceSettings(station_.settings).tokenUrl; }, station_.fetchTimeoutMs,
        [this] { RefreshServiceStatus(); });
    dialog.Run(form_);
}
