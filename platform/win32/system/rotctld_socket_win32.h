#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

#include "rotator_connection.h"

// A RotatorConnection on a non-blocking Winsock socket. Its events come as
// window messages (WSAAsyncSelect) to a message-only window of its own, so
// they arrive through the thread's ordinary message loop and nothing waits.
// A host name is looked up on a worker thread; literals at once.
class RotctldSocketWin32 : public RotatorConnection {
public:
    RotctldSocketWin32();
    ~RotctldSocketWin32() override;
    RotctldSocketWin32(const RotctldSocketWin32&) = delete;
    RotctldSocketWin32& operator=(const RotctldSocketWin32&) = delete;

    // `events` outlives the socket.
    void ReportTo(RotatorConnectionEvents& events) { events_ = &events; }

    void Open(const std::string& host, int port) override;
    void Write(std::string_view bytes) override;
    void Close() override;
    void Leave(std::string_view lastBytes) override;

private:
    struct Lookup;
    struct Leaving {
        SOCKET socket;
        UINT_PTR timer;
    };

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Resolved(Lookup* lookup);
    void ConnectNext();
    void OnSocket(SOCKET socket, int event, int error);
    void Read();
    void Flush();
    void Fail(int code);
    void EndLeaving(UINT_PTR timer);

    RotatorConnectionEvents* events_ = nullptr;
    HWND window_ = nullptr;
    bool started_ = false; // WSAStartup succeeded
    SOCKET socket_ = INVALID_SOCKET;
    bool connected_ = false;
    unsigned generation_ = 0; // of Open, so that a late lookup is dropped
    struct Address {
        int family;
        std::vector<char> bytes; // a sockaddr
    };
    std::vector<Address> addresses_; // still to try, first last
    int lastError_ = 0;
    std::string outgoing_; // bytes the system has not taken yet
    std::vector<Leaving> leaving_;
    UINT_PTR nextTimer_ = 1;
};
