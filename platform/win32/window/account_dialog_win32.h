#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "credentials.h"

class ServiceSession;

// The account dialog: load credentials.json or type the client ID and the
// secret (masked); Test signs in once apart from the poll's session, Save
// stores in the Credential Manager and signs in, "Use for this run only"
// signs in without storing, Sign out forgets. Modal over the main window;
// the poll goes on meanwhile.
class AccountDialog {
public:
    AccountDialog(ServiceSession& session, std::function<std::string()> tokenUrl, int fetchTimeoutMs,
                  std::function<void()> credentialsChanged);

    void Run(HWND owner);

    // Control identifiers, for the tests.
    enum : int {
        kIdClientId = 201,
        kIdSecret,
        kIdKept,
        kIdLoad,
        kIdTest,
        kIdSave,
        kIdThisRun,
        kIdSignOut,
        kIdResult,
    };
    static constexpr const char* kTitle = "OpenSky account";

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Say(const std::string& text);
    std::string ItemText(int id) const;
    bool Typed(Credentials& credentials);
    void LoadFile();
    void LoadFrom(const std::string& path);
    void LookUpStored();
    void ShowKept();
    void Test();
    void TestKept(const std::string& clientId);
    void TestKeptForThisRun(const std::string& clientId, const std::string& storeProblem);
    void Trial(const Credentials& credentials);
    void Save();
    void UseForThisRun();
    void SignOut();

    ServiceSession& session_;
    std::function<std::string()> tokenUrl_;
    int fetchTimeoutMs_;
    std::function<void()> changed_;
    HWND dialog_ = nullptr;
    std::optional<std::string> storedId_;
    bool storeKnown_ = false;
    bool testing_ = false;
    // The running Test's answer, written by its thread, which then posts
    // kMsgTrialDone: no message carries anything to free, so none is lost
    // with a dialog closed first.
    struct TrialAnswer {
        std::mutex lock;
        std::string text;
    };
    std::shared_ptr<TrialAnswer> trial_;
};
