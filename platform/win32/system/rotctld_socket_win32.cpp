/*
 * Connects to a rotator daemon over TCP and carries bytes both ways without blocking the thread.
 * Open resolves the host, literals at once and names on a detached thread that posts kMsgResolved.
 * ConnectNext then tries the addresses one by one. Winsock reports each socket's events as window
 * messages, which Proc hands to OnWindowMessage and on to OnSocket, Read and Flush. Close and Fail
 * drop the whole attempt and bump generation_, so a late lookup is ignored. Leave sends final
 * bytes, half-closes, and keeps the socket in leaving_ until the daemon closes or a timer ends it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "rotctld_socket_win32.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "socket_error_text.h"

namespace {

// wParam: the Open's generation.
constexpr UINT kMsgResolved = WM_APP + 41;
// Each socket's own message number, round in this range (far more sockets
// than ever have messages queued at once).
constexpr UINT kFirstSocketMessage = WM_APP + 0x1000;
// The range holds 0x3000 numbers, and NextSocketMessage reuses them round after round.
constexpr UINT kLastSocketMessage = WM_APP + 0x3FFF;
constexpr const char* kClassName = "AvistrelRotctldSocket";
// After "q", a daemon that does not close is closed on.
constexpr UINT kQuitGraceMs = 1000;
// Read loops until nothing is left, so this limits only the size of each OnReceived call.
constexpr int kReadChunk = 4096;

// The copy lets an address outlive getaddrinfo's list, which is freed right after.
std::vector<char> SockaddrBytes(const sockaddr* address, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const char*>(address);
    return {bytes, bytes + length};
}

} // namespace

struct RotctldSocketWindow {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // GWLP_USERDATA is 0 before the constructor sets it and after the destructor clears it;
        // messages then go to DefWindowProcA.
        auto* self = reinterpret_cast<RotctldSocketWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        const bool socketMessage = message >= kFirstSocketMessage && message <= kLastSocketMessage;
        if (!self || (!socketMessage && message != kMsgResolved && message != WM_TIMER))
            return DefWindowProcA(window, message, wParam, lParam);
        self->OnWindowMessage(message, wParam, lParam);
        return 0;
    }
};

// A host name's lookup on its worker thread. The answer stays here and the
// message only says it came; the window drops it when a newer Open came
// meanwhile, and the thread's share frees it when the socket went first.
struct RotctldSocketWin32::Lookup {
    // Set from generation_ before the thread starts and never written after, so it is read without
    // the lock.
    unsigned generation;
    // Guards error and found between the worker thread and the window's thread.
    std::mutex lock;
    int error = 0;
    std::vector<Address> found;

    static void Run(const std::shared_ptr<Lookup>& lookup, HWND window, const std::string& host,
                    const std::string& port)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* list = nullptr;
        // This blocks only the worker thread; the window's thread keeps handling messages.
        const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
        {
            const std::lock_guard hold(lookup->lock);
            lookup->error = error;
            if (error == 0) {
                for (const addrinfo* at = list; at; at = at->ai_next)
                    lookup->found.push_back({at->ai_family, SockaddrBytes(at->ai_addr, at->ai_addrlen)});
            }
        }
        if (error == 0)
            freeaddrinfo(list);
        // Posted on failure too, so Resolved learns the outcome and can report it.
        PostMessageA(window, kMsgResolved, lookup->generation, 0);
    }
};

RotctldSocketWin32::RotctldSocketWin32()
{
    WSADATA data;
    // Without Winsock, Open only reports an error, and the destructor calls WSACleanup only when
    // this succeeded.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RotctldSocketWindow::Proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    // Registration fails once the class exists, for example for a second object; CreateWindowExA
    // finds the class either way.
    RegisterClassExA(&windowClass);
    // A message-only window, never shown, that receives the socket, lookup and timer messages.
    window_ = CreateWindowExA(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window_)
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RotctldSocketWin32::~RotctldSocketWin32()
{
    // Close first, so the current socket stops; each leaving socket is then closed without waiting
    // for its timer.
    Close();
    // The last words of a Leave still go out: closesocket sends what is queued.
    for (const Leaving& leaving : leaving_)
        closesocket(leaving.socket);
    if (window_) {
        // Cleared before DestroyWindow, so messages sent during destruction no longer reach this
        // object.
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (started_)
        WSACleanup();
}

void RotctldSocketWin32::Open(const std::string& host, int port)
{
    // Close bumps generation_, so a lookup from an earlier Open is dropped when it arrives.
    Close();
    if (!window_ || !started_) {
        events_->OnError("no sockets on this computer");
        return;
    }
    // The port goes to getaddrinfo as a decimal service string, for example 4533 as "4533".
    const std::string service = std::to_string(port);
    // An address needs no lookup, and gets none that could wait.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0) {
        for (const addrinfo* at = list; at; at = at->ai_next)
            addresses_.push_back({at->ai_family, SockaddrBytes(at->ai_addr, at->ai_addrlen)});
        freeaddrinfo(list);
        // addresses_ is used from the back, so reversing keeps getaddrinfo's order: its first
        // address is tried first.
        std::reverse(addresses_.begin(), addresses_.end());
        ConnectNext();
        return;
    }
    lookup_ = std::make_shared<Lookup>();
    lookup_->generation = generation_;
    try {
        // std::thread copies its arguments, so the thread holds its own share of lookup_ and its
        // own host and service.
        std::thread(Lookup::Run, lookup_, window_, host, service).detach();
    } catch (const std::system_error&) {
        lookup_.reset();
        events_->OnError("host not found");
    }
}

void RotctldSocketWin32::Resolved(unsigned generation)
{
    // Ignored when a newer Open or a Close changed generation_ or dropped lookup_, or when a
    // connection is already under way.
    if (!lookup_ || generation != lookup_->generation || socket_ != kNoSocket || !addresses_.empty())
        return;
    int error = 0;
    {
        const std::lock_guard hold(lookup_->lock);
        error = lookup_->error;
        addresses_ = std::move(lookup_->found);
    }
    lookup_.reset();
    if (error != 0 || addresses_.empty()) {
        addresses_.clear();
        // A successful lookup with no address still fails, as host not found.
        Fail(error != 0 ? error : WSAHOST_NOT_FOUND);
        return;
    }
    std::reverse(addresses_.begin(), addresses_.end());
    ConnectNext();
}

unsigned RotctldSocketWin32::NextSocketMessage()
{
    // lastSocketMessage_ starts at 0, so the first call gives kFirstSocketMessage; after
    // kLastSocketMessage it wraps back to the first.
    lastSocketMessage_ = lastSocketMessage_ < kFirstSocketMessage || lastSocketMessage_ >= kLastSocketMessage
                             ? kFirstSocketMessage
                             : lastSocketMessage_ + 1;
    return lastSocketMessage_;
}

// One address after the other, as a name with IPv6 and IPv4 addresses may
// listen on only one of them.
void RotctldSocketWin32::ConnectNext()
{
    while (!addresses_.empty()) {
        // After the reverse, the back is the earliest address not yet tried.
        const Address address = std::move(addresses_.back());
        addresses_.pop_back();
        const Socket socket = ::socket(address.family, SOCK_STREAM, IPPROTO_TCP);
        if (socket == kNoSocket) {
            lastError_ = WSAGetLastError();
            continue;
        }
        // Makes the socket non-blocking, too.
        const unsigned message = NextSocketMessage();
        // Each try gets a new message number, so OnWindowMessage can tell events still queued for
        // a closed try from the current one's.
        if (WSAAsyncSelect(socket, window_, message, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
            lastError_ = WSAGetLastError();
            closesocket(socket);
            continue;
        }
        const BOOL noDelay = TRUE;
        // Short command lines then go out at once instead of being held back to gather more; a
        // failure here is not checked.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        socket_ = socket;
        socketMessage_ = message;
        if (connect(socket, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                    static_cast<int>(address.bytes.size())) == 0 ||
            WSAGetLastError() == WSAEWOULDBLOCK)
            return; // FD_CONNECT tells how it went
        // Any other error moves on to the next address; lastError_ keeps the latest for the final
        // report.
        lastError_ = WSAGetLastError();
        socket_ = kNoSocket;
        socketMessage_ = 0;
        closesocket(socket);
    }
    // Every address failed: report the last error seen, or host not found when none was recorded,
    // as for an empty list.
    Fail(lastError_ != 0 ? lastError_ : WSAHOST_NOT_FOUND);
}

void RotctldSocketWin32::Fail(int code)
{
    Close();
    // Reset so that a later Open's failure does not report this error.
    lastError_ = 0;
    events_->OnError(SocketErrorText(code));
}

void RotctldSocketWin32::OnSocket(Socket socket, int event, int error)
{
    if (socket != socket_)
        return;
    switch (event) {
    case FD_CONNECT:
        if (error != 0) {
            // A refused or timed-out try moves on to the next address; only when none is left does
            // ConnectNext report, with this error.
            lastError_ = error;
            socket_ = kNoSocket;
            socketMessage_ = 0;
            closesocket(socket);
            ConnectNext();
            return;
        }
        // Set before OnConnected, so a Write made inside it sends at once.
        connected_ = true;
        // This address answered, so the remaining ones are dropped.
        addresses_.clear();
        events_->OnConnected();
        // Bytes written before the connection stood go now, if still ours.
        if (socket == socket_)
            Flush();
        return;
    case FD_READ:
        Read();
        return;
    case FD_WRITE:
        Flush();
        return;
    case FD_CLOSE:
        // What the daemon said before it closed still counts.
        Read();
        // Read's events may have closed or replaced the socket; then nothing more is said about
        // this one.
        if (socket != socket_)
            return;
        if (error != 0) {
            Fail(error);
            return;
        }
        // A clean close: Close drops the state, then OnClosed reports it.
        Close();
        events_->OnClosed();
        return;
    default:
        return;
    }
}

void RotctldSocketWin32::Read()
{
    const Socket socket = socket_;
    char buffer[kReadChunk];
    // The events may close this socket, or open the next one, midway.
    while (socket != kNoSocket && socket_ == socket) {
        const int got = recv(socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            events_->OnReceived(std::string_view(buffer, static_cast<std::size_t>(got)));
            continue;
        }
        // WSAEWOULDBLOCK means everything queued has been read; the next FD_READ brings more.
        if (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK)
            Fail(WSAGetLastError());
        // 0: the daemon closed; FD_CLOSE follows.
        return;
    }
}

void RotctldSocketWin32::Write(std::string_view bytes)
{
    // With no socket, which includes a name still being looked up, the bytes are dropped.
    if (socket_ == kNoSocket)
        return;
    // Bytes written while still connecting wait here and go at FD_CONNECT.
    outgoing_.append(bytes);
    if (connected_)
        Flush();
}

void RotctldSocketWin32::Flush()
{
    while (!outgoing_.empty() && socket_ != kNoSocket) {
        // send may take only part. For example, with 100 bytes and 60 sent, 60 are erased and the
        // loop sends the 40 left.
        const int sent = send(socket_, outgoing_.data(), static_cast<int>(outgoing_.size()), 0);
        if (sent < 0) {
            // The rest goes at FD_WRITE.
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                Fail(WSAGetLastError());
            return;
        }
        outgoing_.erase(0, static_cast<std::size_t>(sent));
    }
}

void RotctldSocketWin32::Close()
{
    // A lookup still under way belongs to no connection now.
    ++generation_;
    lookup_.reset();
    addresses_.clear();
    outgoing_.clear();
    connected_ = false;
    if (socket_ == kNoSocket)
        return;
    const Socket socket = socket_;
    socket_ = kNoSocket;
    socketMessage_ = 0;
    // Stops the window messages before the handle is freed and perhaps reused by a new socket.
    WSAAsyncSelect(socket, window_, 0, 0);
    closesocket(socket);
}

void RotctldSocketWin32::Leave(std::string_view lastBytes)
{
    if (socket_ == kNoSocket)
        return;
    // The socket leaves this object's state entirely, so a new Open can start at once while this
    // one finishes.
    const Socket socket = socket_;
    const unsigned message = socketMessage_;
    const bool connected = connected_;
    std::string rest = std::move(outgoing_);
    rest.append(lastBytes);
    socket_ = kNoSocket;
    socketMessage_ = 0;
    ++generation_;
    lookup_.reset();
    connected_ = false;
    outgoing_.clear();
    addresses_.clear();
    // Not yet connected, so nothing can be sent and it closes at once.
    if (!connected) {
        WSAAsyncSelect(socket, window_, 0, 0);
        closesocket(socket);
        return;
    }
    // Only the close is still watched; a few bytes fit the send buffer.
    WSAAsyncSelect(socket, window_, message, FD_CLOSE);
    send(socket, rest.data(), static_cast<int>(rest.size()), 0);
    // A half-close: the daemon reads to the end and closes, which comes back as FD_CLOSE and ends
    // the wait early.
    shutdown(socket, SD_SEND);
    // Each leaving socket gets its own timer id, and EndLeaving finds it by that id.
    const UINT_PTR timer = nextTimer_++;
    leaving_.push_back({socket, message, timer});
    SetTimer(window_, timer, kQuitGraceMs, nullptr);
}

void RotctldSocketWin32::EndLeaving(UINT_PTR timer)
{
    // Reached from the timer or from FD_CLOSE, whichever comes first; the second finds no entry
    // and returns.
    const auto leaving = std::find_if(leaving_.begin(), leaving_.end(),
                                      [timer](const Leaving& each) { return each.timer == timer; });
    if (leaving == leaving_.end())
        return;
    KillTimer(window_, leaving->timer);
    WSAAsyncSelect(leaving->socket, window_, 0, 0);
    closesocket(leaving->socket);
    leaving_.erase(leaving);
}

void RotctldSocketWin32::OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (message >= kFirstSocketMessage && message <= kLastSocketMessage) {
        // Only the socket that has this message number now: a closed
        // one's handle value may already be a new socket's.
        const auto socket = static_cast<Socket>(wParam);
        const int event = WSAGETSELECTEVENT(lParam);
        // Both the message number and the handle must match.
        if (message == socketMessage_ && socket == socket_) {
            OnSocket(socket, event, WSAGETSELECTERROR(lParam));
            return;
        }
        const auto leaving = std::find_if(leaving_.begin(), leaving_.end(), [&](const Leaving& each) {
            return each.socket == socket && each.message == message;
        });
        // For a leaving socket only the close matters; its other events are dropped.
        if (leaving != leaving_.end() && event == FD_CLOSE)
            EndLeaving(leaving->timer);
        return;
    }
    switch (message) {
    case kMsgResolved:
        Resolved(static_cast<unsigned>(wParam));
        return;
    case WM_TIMER:
        // Only Leave sets timers on this window, so every WM_TIMER belongs to a leaving socket.
        EndLeaving(static_cast<UINT_PTR>(wParam));
        return;
    default:
        return;
    }
}
