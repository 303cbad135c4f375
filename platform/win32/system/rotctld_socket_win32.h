#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rotator_connection.h"

// A RotatorConnection on a non-blocking Winsock socket. Its events come as
// window messages (WSAAsyncSelect) to a message-only window of its own, so
// they arrive through the thread's ordinary message loop and nothing waits.
// A host name is looked up on a worker thread; literals at once.
//
// Each socket gets a message number of its own, and a lookup's answer waits
// in the object, not in the message: a message still queued for a socket
// closed meanwhile cannot reach a new socket that has the same handle value,
// and nothing is lost when the window goes with messages still queued.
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
    // Winsock's SOCKET and the window's handle, without windows.h here:
    // winsock2.h must come before it wherever both are used.
    using Socket = std::uintptr_t;
    static constexpr Socket kNoSocket = ~Socket{0};
    struct Lookup;
    struct Leaving {
        Socket socket;
        unsigned message;
        std::uintptr_t timer;
    };

    friend struct RotctldSocketWindow;
    void OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void Resolved(unsigned generation);
    unsigned NextSocketMessage();
    void ConnectNext();
    void OnSocket(Socket socket, int event, int error);
    void Read();
    void Flush();
    void Fail(int code);
    void EndLeaving(std::uintptr_t timer);

    RotatorConnectionEvents* events_ = nullptr;
    struct HWND__* window_ = nullptr;
    bool started_ = false; // WSAStartup succeeded
    Socket socket_ = kNoSocket;
    unsigned socketMessage_ = 0; // socket_'s, 0 without one
    unsigned lastSocketMessage_ = 0;
    bool connected_ = false;
    unsigned generation_ = 0; // of Open, so that a late lookup is dropped
    std::shared_ptr<Lookup> lookup_; // the current Open's, shared with its thread
    struct Address {
        int family;
        std::vector<char> bytes; // a sockaddr
    };
    std::vector<Address> addresses_; // still to try, first last
    int lastError_ = 0;
    std::string outgoing_; // bytes the system has not taken yet
    std::vector<Leaving> leaving_;
    std::uintptr_t nextTimer_ = 1;
};
