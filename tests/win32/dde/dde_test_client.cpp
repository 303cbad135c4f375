// A DDE client for the tests, on the client side of DDEML. It runs the
// steps given as arguments, in order, prints one line per step, and stops at
// the first that fails; exit code 0 only when every step passed.
//
//   connect SERVICE TOPIC          connect, waiting up to 15 s for the server;
//                                  "*" for SERVICE or TOPIC means any
//   refuse-connect SERVICE TOPIC   a connect must fail
//   request ITEM DATA              a CF_TEXT request must give exactly DATA
//   refuse-request ITEM FORMAT     a request in FORMAT (1 is CF_TEXT) must fail
//   advise ITEM hot|warm FORMAT    starts an advise link; its answer is not
//                                  looked at
//   stop-advise ITEM               ends the link
//   updates N MS                   pumps MS ms; exactly N advise updates must
//                                  have arrived since the last count
//   last-update DATA               the latest hot update carried exactly DATA
//   poke ITEM TEXT                 pokes TEXT and its zero byte; must be taken
//   refuse-poke ITEM FORMAT TEXT   such a poke must be refused
//   poke-size ITEM BYTES taken|refused   pokes BYTES letters and a zero byte
//   execute COMMAND                must be acknowledged
//   publish TEXT                   the test host publishes TEXT
//   switch-requests                a click on Avistrel's raw-data list
//   choose-track TEXT              TEXT into Avistrel's track-number field,
//                                  then Enter
//   pump MS                        processes messages for MS ms
//
// DATA and TEXT take the escapes \r, \n, \0 and \\. After every request the
// client pumps messages for 300 ms: with the CPU busy, wine's DDEML may take
// a request's stray acknowledgement as the answer to the next transaction.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef AVISTREL_WINDOW_IDS
#include "window_ids.h"
#endif

namespace {

constexpr DWORD kTransactionMs = 5000;
constexpr DWORD kConnectWaitMs = 15000;
constexpr int kAfterRequestMs = 300;
constexpr ULONG_PTR kHostPublish = 1;
constexpr const char* kHostClass = "AvistrelDdeTestHost";

DWORD instance = 0;
HCONV conversation = nullptr;
int updates = 0;
std::string lastUpdate;

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_ADVDATA) {
        ++updates;
        lastUpdate.clear();
        if (data) {
            const DWORD size = DdeGetData(data, nullptr, 0, 0);
            lastUpdate.resize(size);
            DdeGetData(data, reinterpret_cast<LPBYTE>(lastUpdate.data()), size, 0);
        }
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
    }
    return nullptr;
}

void Pump(int ms)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        const auto left = static_cast<LONG>(end - GetTickCount());
        if (left <= 0)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

std::string Unescape(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case '0': bytes += '\0'; break;
        default: bytes += text[i]; break;
        }
    }
    return bytes;
}

std::string Shown(const std::string& bytes)
{
    std::string text = "\"";
    for (char c : bytes) {
        switch (c) {
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\0': text += "\\0"; break;
        case '\\': text += "\\\\"; break;
        default: text += c; break;
        }
    }
    return text + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

// A string handle that lives as long as the step; "*" stands for none, which
// asks every server (a wildcard connect).
class Name {
public:
    explicit Name(const std::string& text)
        : hsz_(text == "*" ? nullptr : DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI))
    {
    }
    ~Name()
    {
        if (hsz_)
            DdeFreeStringHandle(instance, hsz_);
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    HSZ get() const { return hsz_; }

private:
    HSZ hsz_;
};

HCONV Connect(const std::string& service, const std::string& topic)
{
    const Name serviceName(service);
    const Name topicName(topic);
    return DdeConnect(instance, serviceName.get(), topicName.get(), nullptr);
}

void Disconnect()
{
    if (conversation)
        DdeDisconnect(conversation);
    conversation = nullptr;
}

HDDEDATA Transaction(const std::string& item, UINT format, UINT type, const std::string& bytes = {},
                     DWORD* result = nullptr)
{
    const Name itemName(item);
    DWORD status = 0;
    HDDEDATA answer = DdeClientTransaction(
        bytes.empty() ? nullptr : reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
        static_cast<DWORD>(bytes.size()), conversation, itemName.get(), format, type, kTransactionMs, &status);
    if (result)
        *result = status;
    return answer;
}

std::string DataOf(HDDEDATA data)
{
    std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
    DdeFreeDataHandle(data);
    return bytes;
}

bool Poke(const std::string& item, UINT format, const std::string& text, std::string& what)
{
    std::string bytes = text;
    bytes += '\0';
    DWORD status = 0;
    const HDDEDATA answer = Transaction(item, format, XTYP_POKE, bytes, &status);
    what += " answer " + std::to_string(reinterpret_cast<ULONG_PTR>(answer)) + " status " + std::to_string(status) +
            " error " + std::to_string(DdeGetLastError(instance));
    // wine answers a refused poke with a handle; only the flag tells.
    return answer != nullptr && (status & DDE_FACK) != 0;
}

#ifdef AVISTREL_WINDOW_IDS
// Avistrel's window, driven as its controls document it: posted, so that
// this client goes on pumping while the program polls.
HWND AvistrelControl(int id, int panel = 0)
{
    // The service is registered before the window exists.
    HWND form = nullptr;
    const DWORD start = GetTickCount();
    while ((form = FindWindowA(kFormClassName, nullptr)) == nullptr && GetTickCount() - start < kConnectWaitMs)
        Pump(200);
    if (form == nullptr)
        throw std::string("no Avistrel window");
    HWND control = GetDlgItem(panel ? GetDlgItem(form, panel) : form, id);
    if (control == nullptr)
        throw std::string("no control " + std::to_string(id));
    return control;
}

bool DriveWindow(const std::string& step, const std::string& text, std::string& what)
{
    if (step == "switch-requests") {
        HWND memo1 = AvistrelControl(kIdMemo1);
        PostMessageA(memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageA(memo1, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        return true;
    }
    what = "\"" + text + "\"";
    HWND edit7 = AvistrelControl(kIdEdit7, kIdPanel1);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(edit7, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                             kTransactionMs, &ignored))
        throw std::string("the track-number field took no text");
    PostMessageA(edit7, WM_CHAR, '\r', 1);
    return true;
}
#else
bool DriveWindow(const std::string&, const std::string&, std::string&)
{
    throw std::string("built without Avistrel's window");
}
#endif

class Steps {
public:
    Steps(int argc, char** argv) : args_(argv + 1, argv + argc) {}

    bool RunAll()
    {
        while (at_ < args_.size()) {
            const std::string step = args_[at_++];
            std::string what;
            const bool passed = Run(step, what);
            std::printf("%s: %s %s\n", passed ? "ok" : "FAIL", step.c_str(), what.c_str());
            std::fflush(stdout);
            if (!passed)
                return false;
        }
        return true;
    }

private:
    std::string Next()
    {
        if (at_ >= args_.size())
            throw std::string("too few arguments");
        return args_[at_++];
    }

    bool Run(const std::string& step, std::string& what)
    {
        try {
            return RunStep(step, what);
        } catch (const std::string& problem) {
            what = problem;
            return false;
        }
    }

    bool RunStep(const std::string& step, std::string& what)
    {
        if (step == "connect") {
            const std::string service = Next();
            const std::string topic = Next();
            what = service + "|" + topic;
            Disconnect();
            const DWORD start = GetTickCount();
            while ((conversation = Connect(service, topic)) == nullptr && GetTickCount() - start < kConnectWaitMs)
                Pump(200);
            return conversation != nullptr;
        }
        if (step == "refuse-connect") {
            const std::string service = Next();
            const std::string topic = Next();
            what = service + "|" + topic;
            HCONV refused = Connect(service, topic);
            if (refused)
                DdeDisconnect(refused);
            return refused == nullptr;
        }
        if (step == "request") {
            const std::string item = Next();
            const std::string expected = Unescape(Next());
            const HDDEDATA answer = Transaction(item, CF_TEXT, XTYP_REQUEST);
            const std::string got = answer ? DataOf(answer) : std::string();
            Pump(kAfterRequestMs);
            what = item + " gave " + (answer ? Shown(got) : "no data, error " + std::to_string(DdeGetLastError(instance)));
            return answer != nullptr && got == expected;
        }
        if (step == "refuse-request") {
            const std::string item = Next();
            const UINT format = static_cast<UINT>(std::atoi(Next().c_str()));
            const HDDEDATA answer = Transaction(item, format, XTYP_REQUEST);
            what = item + " in format " + std::to_string(format);
            if (answer)
                what += " gave " + Shown(DataOf(answer));
            Pump(kAfterRequestMs);
            return answer == nullptr;
        }
        if (step == "advise") {
            const std::string item = Next();
            const std::string kind = Next();
            const UINT format = static_cast<UINT>(std::atoi(Next().c_str()));
            what = item + " " + kind + " in format " + std::to_string(format);
            // Its answer may be a stray acknowledgement; the updates tell.
            Transaction(item, format, kind == "warm" ? (XTYP_ADVSTART | XTYPF_NODATA) : XTYP_ADVSTART);
            Pump(kAfterRequestMs);
            return true;
        }
        if (step == "stop-advise") {
            const std::string item = Next();
            what = item;
            Transaction(item, CF_TEXT, XTYP_ADVSTOP);
            Pump(kAfterRequestMs);
            return true;
        }
        if (step == "updates") {
            const int expected = std::atoi(Next().c_str());
            Pump(std::atoi(Next().c_str()));
            what = std::to_string(updates) + " arrived, " + std::to_string(expected) + " expected";
            const bool passed = updates == expected;
            updates = 0;
            return passed;
        }
        if (step == "last-update") {
            const std::string expected = Unescape(Next());
            what = "was " + Shown(lastUpdate);
            return lastUpdate == expected;
        }
        if (step == "poke" || step == "refuse-poke") {
            const std::string item = Next();
            const UINT format = step == "poke" ? CF_TEXT : static_cast<UINT>(std::atoi(Next().c_str()));
            const std::string text = Unescape(Next());
            what = item + " " + Shown(text);
            const bool taken = Poke(item, format, text, what);
            Pump(kAfterRequestMs);
            return taken == (step == "poke");
        }
        if (step == "poke-size") {
            const std::string item = Next();
            const std::size_t size = std::strtoul(Next().c_str(), nullptr, 10);
            const bool expected = Next() == "taken";
            what = item + " " + std::to_string(size) + " bytes";
            const bool taken = Poke(item, CF_TEXT, std::string(size, 'x'), what);
            Pump(kAfterRequestMs);
            return taken == expected;
        }
        if (step == "execute") {
            const std::string command = Next();
            what = command;
            DWORD status = 0;
            const HDDEDATA answer = Transaction({}, 0, XTYP_EXECUTE, command + '\0', &status);
            Pump(kAfterRequestMs);
            return answer != nullptr;
        }
        if (step == "publish") {
            std::string text = Unescape(Next());
            what = Shown(text);
            HWND host = FindWindowA(kHostClass, nullptr);
            if (host == nullptr)
                throw std::string("no test host window");
            COPYDATASTRUCT copy{kHostPublish, static_cast<DWORD>(text.size()), text.data()};
            DWORD_PTR handled = 0;
            SendMessageTimeoutA(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, kTransactionMs,
                                &handled);
            return handled == TRUE;
        }
        if (step == "switch-requests")
            return DriveWindow(step, {}, what);
        if (step == "choose-track")
            return DriveWindow(step, Next(), what);
        if (step == "pump") {
            Pump(std::atoi(Next().c_str()));
            return true;
        }
        throw std::string("unknown step");
    }

    std::vector<std::string> args_;
    std::size_t at_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (DdeInitializeA(&instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        std::printf("FAIL: DdeInitialize\n");
        return 1;
    }
    Steps steps(argc, argv);
    const bool passed = steps.RunAll();
    Disconnect();
    DdeUninitialize(instance);
    std::printf("%s\n", passed ? "all steps passed" : "stopped at a failed step");
    return passed ? 0 : 1;
}
