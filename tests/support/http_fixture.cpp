#include "http_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Caps the request head and any body at 64 KiB, so a client that never sends the blank line cannot
// grow the buffer without limit.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 401: return "Unauthorized";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // An unlisted status still goes out with its own code, just with this generic phrase.
    default: return "Status";
    }
}

// Waits until `fd` shows `events` or the fixture is stopped (the wake
// descriptor becomes readable and stays so). True when `fd` is ready.
bool WaitFor(int fd, short events, int wakeFd, int timeoutMs = -1)
{
    for (;;) {
        // Both descriptors are polled together, so a stop interrupts a wait on fd at once.
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // n == 0 is a timeout. The wake check comes before fd's, so a stop wins even when fd is
        // also ready. The eventfd is never read back, so it stays readable and every later wait
        // also returns false.
        if (n <= 0 || (fds[1].revents & POLLIN))
            return false;
        // Any event counts as ready, POLLHUP and POLLERR included; the recv or send that follows
        // then reports the failure.
        return fds[0].revents != 0;
    }
}

// Sleeps for `pause` unless the fixture is stopped first.
bool Pause(std::chrono::milliseconds pause, int wakeFd)
{
    pollfd fd{wakeFd, POLLIN, 0};
    // Only the wake descriptor is polled, so 0 means the whole pause passed; a stop returns 1
    // early and gives false.
    int n = ::poll(&fd, 1, static_cast<int>(pause.count()));
    return n == 0;
}

bool SendAll(int fd, std::string_view data, int wakeFd)
{
    while (!data.empty()) {
        if (!WaitFor(fd, POLLOUT, wakeFd))
            return false;
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE, and
        // MSG_DONTWAIT keeps the call from blocking past the wait above.
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        // A partial send leaves the rest in data for the next round.
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The request's head up to the blank line; empty when the client left or
// the fixture stopped first.
std::string ReadRequestHead(int fd, int wakeFd, std::string& rest)
{
    std::string head;
    char buffer[4096];
    // The whole buffer is searched each round, so a blank line split across two reads is still
    // found.
    while (head.find("\r\n\r\n") == std::string::npos) {
        // The cap is checked before each read, so head can pass kMaxRequestHead by at most one
        // 4096-byte read before the request is dropped.
        if (head.size() > kMaxRequestHead || !WaitFor(fd, POLLIN, wakeFd))
            return {};
        ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // got == 0 means the client closed before finishing its head.
        if (got <= 0)
            return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // Bytes after the blank line belong to the body. For example, a 120-byte read whose blank line
    // ends at byte 100 leaves 20 bytes in rest.
    const std::size_t end = head.find("\r\n\r\n") + 4;
    rest = head.substr(end);
    head.resize(end);
    return head;
}

// The body after the head, as long as Content-Length says; `body` holds what
// came with the head already.
void ReadRequestBody(int fd, int wakeFd, std::size_t length, std::string& body)
{
    // A larger Content-Length reads only 64 KiB, and the body is cut there.
    length = std::min(length, kMaxRequestHead);
    char buffer[4096];
    while (body.size() < length) {
        if (!WaitFor(fd, POLLIN, wakeFd))
            return;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A client that leaves early leaves a short body, with no error reported.
        if (got <= 0)
            return;
        body.append(buffer, static_cast<std::size_t>(got));
    }
    // Bytes past Content-Length, read along with the head or in the last chunk, are dropped.
    body.resize(std::min(body.size(), length));
}

// "GET /path?query HTTP/1.1" gives "/path?query".
std::string TargetOf(const std::string& head)
{
    std::size_t start = head.find(' ');
    if (start == std::string::npos)
        return {};
    std::size_t end = head.find(' ', start + 1);
    std::size_t lineEnd = head.find("\r\n");
    // A request line without a second space, or with it only past the first line end, yields an
    // empty target.
    if (end == std::string::npos || end > lineEnd)
        return {};
    return head.substr(start + 1, end - start - 1);
}

std::string HeadersFor(const HttpFixture::Reply& reply)
{
    // Content-Length is always the full body size, also for Slowly and CloseEarly, so a client can
    // tell a cut body is short.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) +
                       "\r\nContent-Type: " + reply.contentType +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    // Extra lines follow the fixed ones verbatim, so a Content-Type given here would be sent
    // twice.
    for (const std::string& line : reply.headers)
        head += line + "\r\n";
    return head + "\r\n";
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Method, target and header lines of a request head.
HttpFixture::Request RequestOf(const std::string& head)
{
    HttpFixture::Request request;
    // The method is everything before the first space; Answer fills in the target separately with
    // TargetOf.
    request.method = head.substr(0, head.find(' '));
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        const std::size_t next = head.find("\r\n", at + 2);
        // Each header is the text between two CRLFs after the request line; two CRLFs in a row
        // mark the blank line and end the loop.
        if (next == std::string::npos || next == at + 2)
            break;
        request.headers.push_back(head.substr(at + 2, next - at - 2));
        at = next;
    }
    return request;
}

// Holds the connection open without answering until the client goes away.
void WaitForClientToLeave(int fd, int wakeFd)
{
    char buffer[1024];
    // Anything the client sends is read and discarded; only its close, an error or the fixture's
    // stop ends the wait.
    while (WaitFor(fd, POLLIN, wakeFd)) {
        ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

} // namespace

struct HttpFixture::Impl {
    int listenFd = -1;
    int wakeFd = -1;
    std::uint16_t port = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::map<std::string, Reply> replies;
    // Both logs grow for the fixture's whole life; each request is added before it is answered.
    std::vector<std::string> targets;
    std::vector<Request> requests;
    Handler handler;
    // Joined only in the destructor, so the vector gains one entry per connection.
    std::vector<std::thread> connections;

    void AcceptLoop()
    {
        while (WaitFor(listenFd, POLLIN, wakeFd)) {
            // A failed accept does not end the loop; the next readable event retries.
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex);
            // The thread owns fd and closes it once Answer returns, whatever the Behaviour.
            connections.emplace_back([this, fd] {
                Answer(fd);
                ::close(fd);
            });
        }
    }

    Reply ReplyFor(const Request& request)
    {
        Handler handle;
        {
            std::lock_guard lock(mutex);
            targets.push_back(request.target);
            requests.push_back(request);
            // The handler is copied under the lock and called outside it. A handler may therefore
            // call Requests without deadlocking, and a concurrent Handle does not swap out a
            // handler that is already running.
            handle = handler;
        }
        if (handle) {
            // A handler that returns nullopt falls through to the Serve table.
            if (std::optional<Reply> reply = handle(request))
                return *reply;
        }
        std::lock_guard lock(mutex);
        const std::string& target = request.target;
        auto it = replies.find(target);
        // The full target is tried first, then the path before '?'. With only "/a" served,
        // "/a?x=1" gets that reply; with "/a?x=1" served too, that exact entry wins.
        if (it == replies.end())
            it = replies.find(target.substr(0, target.find('?')));
        if (it != replies.end())
            return it->second;
        Reply notFound;
        notFound.status = 404;
        notFound.contentType = "text/plain";
        notFound.body = "Not found\n";
        return notFound;
    }

    void Answer(int fd)
    {
        std::string rest;
        std::string head = ReadRequestHead(fd, wakeFd, rest);
        if (head.empty())
            return;
        Request request = RequestOf(head);
        request.target = TargetOf(head);
        if (const std::optional<std::string> length = request.Header("Content-Length"))
            ReadRequestBody(fd, wakeFd, std::strtoul(length->c_str(), nullptr, 10), rest);
        else
            rest.clear();
        request.body = std::move(rest);
        const Reply reply = ReplyFor(request);
        // A view into reply, which lives until Answer returns.
        std::string_view body = reply.body;
        switch (reply.behaviour) {
        case Behaviour::Answer:
            SendAll(fd, HeadersFor(reply) + reply.body, wakeFd);
            break;
        case Behaviour::Slowly: {
            if (!SendAll(fd, HeadersFor(reply), wakeFd))
                return;
            // A pieceSize of 0 is treated as 1 so the loop keeps advancing. A 2500-byte body with
            // pieceSize 1024 goes out as 1024, 1024 and 452 bytes, each after one pause.
            std::size_t piece = reply.pieceSize > 0 ? reply.pieceSize : 1;
            while (!body.empty()) {
                // A stop during a pause, or a failed send, ends the reply part-way.
                if (!Pause(reply.pause, wakeFd) || !SendAll(fd, body.substr(0, piece), wakeFd))
                    return;
                body.remove_prefix(std::min(piece, body.size()));
            }
            break;
        }
        case Behaviour::Never:
            WaitForClientToLeave(fd, wakeFd);
            break;
        case Behaviour::CloseEarly:
            SendAll(fd, HeadersFor(reply), wakeFd);
            // Half is rounded down: a 5-byte body sends 2 bytes under a Content-Length of 5.
            SendAll(fd, body.substr(0, body.size() / 2), wakeFd);
            break;
        case Behaviour::CloseAtOnce:
            break;
        }
    }
};

HttpFixture::HttpFixture() : impl_(std::make_unique<Impl>())
{
    // The counter starts at 0, so the descriptor stays unreadable until the destructor writes to
    // it.
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (impl_->wakeFd < 0)
        ThrowErrno("eventfd");
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl_->listenFd < 0) {
        ::close(impl_->wakeFd);
        ThrowErrno("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl_->listenFd, 64) != 0 ||
        ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved because the close calls may change it before ThrowErrno reads it.
        int saved = errno;
        ::close(impl_->listenFd);
        ::close(impl_->wakeFd);
        errno = saved;
        ThrowErrno("listen on 127.0.0.1");
    }
    impl_->port = ntohs(address.sin_port);
    // The thread gets the raw Impl pointer; that is sound because the destructor joins it before
    // impl_ is freed.
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
}

HttpFixture::~HttpFixture()
{
    const std::uint64_t one = 1;
    // One write leaves the eventfd readable for good, waking the acceptor and every connection's
    // wait at once.
    [[maybe_unused]] ssize_t written = ::write(impl_->wakeFd, &one, sizeof one);
    impl_->acceptor.join();
    // The acceptor has ended, so no connection thread is added any more.
    for (std::thread& connection : impl_->connections)
        connection.join();
    ::close(impl_->listenFd);
    ::close(impl_->wakeFd);
}

void HttpFixture::Serve(const std::string& target, Reply reply)
{
    std::lock_guard lock(impl_->mutex);
    // Connections already answering keep the copy that ReplyFor returned.
    impl_->replies[target] = std::move(reply);
}

std::string HttpFixture::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::uint16_t HttpFixture::Port() const
{
    return impl_->port;
}

void HttpFixture::Handle(Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

std::vector<HttpFixture::Request> HttpFixture::Requests() const
{
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, so the caller can read it while new requests keep arriving.
    return impl_->requests;
}

std::optional<std::string> HttpFixture::Request::Header(const std::string& name) const
{
    // Matches by case-insensitive prefix including the colon, so "content-length" finds
    // "Content-Length: 5". Only leading spaces are trimmed from the value.
    const std::string wanted = Lower(name) + ":";
    for (const std::string& line : headers) {
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> HttpFixture::Targets() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->targets;
}

std::vector<std::string> HttpFixture::Authorizations() const
{
    std::vector<std::string> values;
    // The entries line up with the order of Requests().
    for (const Request& request : Requests())
        values.push_back(request.Header("Authorization").value_or(""));
    return values;
}
