/*
 * Runs the modal account dialog from an in-memory template, moving credentials between the typed
 * fields, a credentials file, the secret store and the poll's session. Test signs in on a detached
 * thread, which writes its answer into the shared TrialAnswer and posts kMsgTrialDone. DialogProc
 * then reads the answer on the window's thread, so the window never blocks. Save, "Use for this
 * run only" and Sign out each change the session's credentials and then call the changed callback.
 * ShowKept runs again after each change to storedId_, storeKnown_ or the session, so the hint
 * under the secret matches the ID field.
 */
#include "account_dialog_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "credential_store.h"
#include "curl_fetch.h"
#include "dialog_in_code.h"
#include "service_session.h"
#include "sign_in_trial.h"
#include "wiped_text.h"

namespace {

// A trial's answer is in AccountDialog::trial_.
constexpr UINT kMsgTrialDone = WM_APP + 20;

// Laid out in dialog units, with -1 for labels that are never addressed. The result line at the
// bottom is 28 units high so that longer messages wrap onto a second line.
DialogTemplate AccountTemplate()
{
    DialogTemplate form(AccountDialog::kTitle, 320, 150);
    constexpr DWORD kStatic = SS_LEFT | SS_NOPREFIX;
    form.Item("STATIC",
              "An API client from your OpenSky account page (credentials.json) gives 4,000 credits a day "
              "instead of 400.",
              -1, kStatic, 7, 7, 306, 18);
    form.Item("STATIC", "Client &ID:", -1, SS_LEFT, 7, 32, 60, 10);
    form.Item("EDIT", "", AccountDialog::kIdClientId, ES_AUTOHSCROLL | WS_TABSTOP, 70, 30, 243, 13, WS_EX_CLIENTEDGE);
    form.Item("STATIC", "Client &secret:", -1, SS_LEFT, 7, 50, 60, 10);
    form.Item("EDIT", "", AccountDialog::kIdSecret, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP, 70, 48, 243, 13,
              WS_EX_CLIENTEDGE);
    form.Item("STATIC", "", AccountDialog::kIdKept, kStatic, 70, 63, 243, 10);
    form.Item("BUTTON", "&Load credentials.json...", AccountDialog::kIdLoad, BS_PUSHBUTTON | WS_TABSTOP, 7, 78, 96,
              14);
    form.Item("BUTTON", "&Test", AccountDialog::kIdTest, BS_PUSHBUTTON | WS_TABSTOP, 107, 78, 40, 14);
    form.Item("BUTTON", "S&ave and sign in", AccountDialog::kIdSave, BS_PUSHBUTTON | WS_TABSTOP, 151, 78, 70, 14);
    form.Item("BUTTON", "Use for this &run only", AccountDialog::kIdThisRun, BS_PUSHBUTTON | WS_TABSTOP, 225, 78,
              88, 14);
    form.Item("BUTTON", "Sign &out", AccountDialog::kIdSignOut, BS_PUSHBUTTON | WS_TABSTOP, 7, 96, 50, 14);
    form.Item("BUTTON", "Close", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 263, 96, 50, 14);
    form.Item("STATIC", "", AccountDialog::kIdResult, kStatic, 7, 116, 306, 28);
    return form;
}

// Strips spaces, tabs, CR and LF from both ends, so "  ab \n" gives "ab". A text of nothing but
// these gives an empty string.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

AccountDialog::AccountDialog(ServiceSession& session, std::function<std::string()> tokenUrl, int fetchTimeoutMs,
                             std::function<void()> credentialsChanged)
    : session_(session), tokenUrl_(std::move(tokenUrl)), fetchTimeoutMs_(fetchTimeoutMs),
      changed_(std::move(credentialsChanged))
{
}

void AccountDialog::Run(HWND owner)
{
    const DialogTemplate form = AccountTemplate();
    // The dialog is created with the owner window's module instance.
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    DialogBoxIndirectParamA(instance, form.Get(), owner, DialogProc, reinterpret_cast<LPARAM>(this));
    // Once the modal call returns the window is destroyed, so the handle no longer names a window.
    dialog_ = nullptr;
}

INT_PTR CALLBACK AccountDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The object pointer arrives as lParam only with WM_INITDIALOG, so it is stored in the
        // window's user data. Messages before it find no object and get FALSE.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<AccountDialog*>(lParam)->dialog_ = dialog;
    }
    // The answer is copied under its lock because the thread writes it before posting. Dropping
    // trial_ here does not free the answer while the thread still holds its own shared_ptr.
    if (message == kMsgTrialDone) {
        auto* self = reinterpret_cast<AccountDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (self && self->trial_) {
            std::string text;
            {
                const std::lock_guard hold(self->trial_->lock);
                text = self->trial_->text;
            }
            self->trial_.reset();
            // Clearing testing_ and re-enabling the button lets the next Test start.
            self->testing_ = false;
            EnableWindow(GetDlgItem(dialog, kIdTest), TRUE);
            self->Say(text);
        }
        return TRUE;
    }
    auto* self = reinterpret_cast<AccountDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR AccountDialog::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // Both fields take at most 1024 characters.
        SendDlgItemMessageA(dialog_, kIdClientId, EM_LIMITTEXT, 1024, 0);
        SendDlgItemMessageA(dialog_, kIdSecret, EM_LIMITTEXT, 1024, 0);
        // Only the session's client ID is shown. The secret field always starts empty.
        if (const auto& current = session_.GetCredentials())
            SetDlgItemTextA(dialog_, kIdClientId, current->clientId.c_str());
        // Runs after the session's ID is filled in, so the stored ID only fills the field when the
        // session had none.
        LookUpStored();
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdClientId:
            // The hint follows the ID: a kept secret belongs to one client.
            if (HIWORD(wParam) == EN_CHANGE)
                ShowKept();
            return TRUE;
        case kIdLoad: LoadFile(); return TRUE;
        case kIdTest: Test(); return TRUE;
        case kIdSave: Save(); return TRUE;
        case kIdThisRun: UseForThisRun(); return TRUE;
        case kIdSignOut: SignOut(); return TRUE;
        case IDCANCEL: EndDialog(dialog_, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

void AccountDialog::Say(const std::string& text) { SetDlgItemTextA(dialog_, kIdResult, text.c_str()); }

std::string AccountDialog::ItemText(int id) const
{
    // The buffer is one longer for the terminating zero, then cut to what was copied. A failed
    // read therefore gives an empty text.
    HWND item = GetDlgItem(dialog_, id);
    const int length = GetWindowTextLengthA(item);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

bool AccountDialog::Typed(Credentials& credentials)
{
    // Checked as a file's texts are, so that what cannot be sent is refused
    // here rather than by the token endpoint.
    std::string secret = ItemText(kIdSecret);
    // The secret and the JSON that embeds it each get a WipedAtEnd guard declared right after
    // them, so both are covered on the failure return as well.
    const WipedAtEnd wipeSecret(secret);
    // The ID is trimmed but the secret is taken exactly as typed. The pair is then written as
    // store text and read back, so the same rules as for a file apply.
    std::string json = CredentialsStoreText({Trimmed(ItemText(kIdClientId)), secret});
    const WipedAtEnd wipeJson(json);
    const CredentialsRead read = ReadCredentialsJson(json);
    if (!read.credentials) {
        Say("Enter the client ID and the client secret, or load credentials.json.");
        return false;
    }
    // The caller's credentials change only on success.
    credentials = *read.credentials;
    return true;
}

void AccountDialog::LoadFile()
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog_;
    // Pairs of description and pattern, separated by zeros. The literal's own terminator supplies
    // the final zero that ends the list.
    open.lpstrFilter = "Credentials (*.json)\0*.json\0All files (*.*)\0*.*\0";
    open.lpstrFile = path;
    open.nMaxFile = MAX_PATH;
    open.lpstrTitle = "Load credentials.json";
    // OFN_NOCHANGEDIR keeps the process's working directory as it was.
    open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameA(&open))
        LoadFrom(path);
}

void AccountDialog::LoadFrom(const std::string& path)
{
    // An unreadable file shows its problem and leaves both fields as they were.
    const CredentialsRead read = ReadCredentialsFile(path);
    if (!read.credentials) {
        Say(read.problem);
        return;
    }
    SetDlgItemTextA(dialog_, kIdClientId, read.credentials->clientId.c_str());
    // Nothing is stored or signed in yet; that takes one of the buttons.
    SetDlgItemTextA(dialog_, kIdSecret, read.credentials->clientSecret.c_str());
    Say("Loaded. Test, then save, or use for this run only.");
}

void AccountDialog::LookUpStored()
{
    // Done remembers the stored ID and fills an empty ID field with it. NotFound and the other
    // outcomes forget the stored ID. Failed keeps whatever was known before.
    const CredentialStore::Result result = CredentialStore::Load();
    if (result.outcome == CredentialStore::Outcome::Done) {
        storedId_ = result.credentials->clientId;
        if (Trimmed(ItemText(kIdClientId)).empty())
            SetDlgItemTextA(dialog_, kIdClientId, storedId_->c_str());
    } else if (result.outcome != CredentialStore::Outcome::Failed) {
        storedId_.reset();
    }
    // storeKnown_ is false only after Failed. ShowKept uses it to tell "kept for this run only"
    // from "set; not shown".
    storeKnown_ = result.outcome != CredentialStore::Outcome::Failed;
    ShowKept();
}

void AccountDialog::ShowKept()
{
    // Checked in order. With stored ID "abc" and "abc" typed, the hint is "stored in the secret
    // store". If the session also holds "abc" but the store gave NotFound, it is "kept for this
    // run only"; if the store failed, "set; not shown". Any other ID clears the hint.
    const std::string id = Trimmed(ItemText(kIdClientId));
    const auto& kept = session_.GetCredentials();
    const char* hint = "";
    if (storedId_ && *storedId_ == id)
        hint = "stored in the secret store";
    else if (kept && kept->clientId == id && storeKnown_)
        hint = "kept for this run only";
    else if (kept && kept->clientId == id)
        hint = "set; not shown";
    SetDlgItemTextA(dialog_, kIdKept, hint);
}

void AccountDialog::Test()
{
    // Only one trial runs at a time; its button is disabled as well.
    if (testing_)
        return;
    const std::string id = Trimmed(ItemText(kIdClientId));
    // An ID with no secret means testing the secret already kept for that ID. An empty ID goes on
    // to Typed, which asks for both.
    if (ItemText(kIdSecret).empty() && !id.empty()) {
        TestKept(id);
        return;
    }
    Credentials credentials;
    if (Typed(credentials))
        Trial(credentials);
}

void AccountDialog::TestKept(const std::string& clientId)
{
    // Read again rather than remembered: the store may have changed since
    // the dialog opened (an import from the command line).
    const CredentialStore::Result result = CredentialStore::Load();
    std::string problem;
    switch (result.outcome) {
    case CredentialStore::Outcome::Done:
        storedId_ = result.credentials->clientId;
        storeKnown_ = true;
        ShowKept();
        // The stored secret is tried only when it belongs to the ID typed; otherwise the session's
        // credentials are checked.
        if (result.credentials->clientId == clientId) {
            Trial(*result.credentials);
            return;
        }
        break;
    case CredentialStore::Outcome::NotFound:
        storedId_.reset();
        storeKnown_ = true;
        ShowKept();
        break;
    // Any other outcome leaves the hint as it was and passes the store's message on.
    default: problem = result.message; break;
    }
    TestKeptForThisRun(clientId, problem);
}

void AccountDialog::TestKeptForThisRun(const std::string& clientId, const std::string& storeProblem)
{
    const auto& kept = session_.GetCredentials();
    // The session's credentials are used only for the same client ID. A store problem "X"
    // otherwise gives "X. Enter the client secret, or load credentials.json."
    if (kept && kept->clientId == clientId) {
        Trial(*kept);
        return;
    }
    const std::string ask = "Enter the client secret, or load credentials.json.";
    if (!storeProblem.empty())
        Say(storeProblem + ". " + ask);
    else
        Say("No secret is stored for this client ID. " + ask);
}

void AccountDialog::Trial(const Credentials& credentials)
{
    testing_ = true;
    // Stays disabled until kMsgTrialDone re-enables it.
    EnableWindow(GetDlgItem(dialog_, kIdTest), FALSE);
    Say("Signing in...");
    // Apart from the poll's session, which a test leaves as it is; the
    // answer comes back as a message, so the window never waits. The
    // thread's copy of the credentials wipes its secret as it ends.
    trial_ = std::make_shared<TrialAnswer>();
    // Everything the thread uses is captured by value: the handle, the shared answer, a copy of
    // the credentials, the URL evaluated now, and the timeout. The detached thread therefore never
    // touches this object, which may be gone by the time it ends.
    std::thread([dialog = dialog_, answer = trial_, credentials, url = tokenUrl_(), timeout = fetchTimeoutMs_] {
        const auto run = [timeout](const std::vector<std::string>& arguments, const std::string& input) {
            return RunCurl(arguments, input, timeout);
        };
        std::string text = SignInTrial(credentials, url, run);
        {
            const std::lock_guard hold(answer->lock);
            answer->text = std::move(text);
        }
        // If the dialog has closed, the post has no window to reach, and the answer is freed with
        // the thread's shared_ptr.
        PostMessageA(dialog, kMsgTrialDone, 0, 0);
    }).detach();
}

void AccountDialog::Save()
{
    Credentials credentials;
    if (!Typed(credentials))
        return;
    // The session takes the credentials only after the store has accepted them. NoStore points the
    // user to "Use for this run only" instead.
    const CredentialStore::Result result = CredentialStore::Save(credentials);
    switch (result.outcome) {
    case CredentialStore::Outcome::Done:
        session_.SetCredentials(credentials);
        SetDlgItemTextA(dialog_, kIdSecret, "");
        storedId_ = credentials.clientId;
        storeKnown_ = true;
        ShowKept();
        Say("Stored in the secret store; the next query signs in.");
        changed_();
        break;
    case CredentialStore::Outcome::NoStore:
        Say(result.message + ". Nothing was stored. Use the credentials for this run only?");
        break;
    default: Say(result.message + ". Nothing was stored."); break;
    }
}

void AccountDialog::UseForThisRun()
{
    Credentials credentials;
    if (!Typed(credentials))
        return;
    // storedId_ is left as it is, so an ID that is also stored still shows the stored hint.
    session_.SetCredentials(credentials);
    SetDlgItemTextA(dialog_, kIdSecret, "");
    ShowKept();
    Say("Signed in for this run only; nothing was stored. The next query signs in.");
    changed_();
}

void AccountDialog::SignOut()
{
    // The session is cleared and the callback called before the store is touched, so signing out
    // of the session holds even if Forget fails.
    session_.SetCredentials(std::nullopt);
    SetDlgItemTextA(dialog_, kIdSecret, "");
    ShowKept();
    changed_();
    const CredentialStore::Result result = CredentialStore::Forget();
    // NotFound counts as done: there is nothing left in the store either way.
    if (result.outcome == CredentialStore::Outcome::Done || result.outcome == CredentialStore::Outcome::NotFound) {
        storedId_.reset();
        storeKnown_ = true;
        ShowKept();
        Say("Signed out and removed from the secret store; polling anonymously.");
    } else {
        // On failure storedId_ is kept, so the hint may still say "stored".
        Say("Signed out; polling anonymously. " + result.message);
    }
}
