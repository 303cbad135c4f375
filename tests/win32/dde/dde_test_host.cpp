// A program that holds a DdemlServer, for tests of the server alone. It runs
// a hidden window of the class "AvistrelDdeTestHost" whose WM_COPYDATA
// (dwData 1) publishes the bytes it carries, as the window does after every
// poll. Arguments: [service name] (default: its own executable's name). It
// ends on WM_CLOSE, or by itself after two minutes so that a test that lost
// it leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ddeml_server.h"

namespace {

constexpr const char* kHostClass = "AvistrelDdeTestHost";
constexpr ULONG_PTR kPublish = 1;
constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kLifetimeMs = 120000;

DdemlServer* server = nullptr;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copy->dwData != kPublish || server == nullptr)
            return FALSE;
        server->Publish(std::string(static_cast<const char*>(copy->lpData), copy->cbData));
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kLifetimeTimer)
            DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHostClass;
    if (!RegisterClassA(&windowClass))
        return 2;
    // A top-level window, so that clients find it with FindWindow.
    HWND window = CreateWindowA(kHostClass, "dde test host", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 2;
    SetTimer(window, kLifetimeTimer, kLifetimeMs, nullptr);

    DdemlServer dde(argc > 1 ? std::string(argv[1]) : ProgramServiceName());
    std::string reason;
    if (!dde.Start(reason)) {
        std::printf("host: %s\n", reason.c_str());
        return 1;
    }
    server = &dde;
    std::printf("host: serving \"%s\"\n", dde.ServiceName().c_str());
    std::fflush(stdout);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    server = nullptr;
    return 0;
}
