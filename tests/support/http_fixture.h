#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A loopback HTTP server that a test starts itself. It listens on 127.0.0.1
// on a port of its own choosing, answers every connection on a thread of its
// own with "Connection: close", and stops, closing everything, when it is
// destroyed, also while a reply is still being held back or sent.
class HttpFixture {
public:
    enum class Behaviour {
        Answer,     // status line, headers and the whole body at once
        Slowly,     // the same, in pieces of pieceSize bytes with a pause before each
        Never,      // reads the request and sends nothing until the client leaves
        CloseEarly, // the headers promise the whole body; half of it comes, then the connection closes
        CloseAtOnce // closes the connection without a byte of answer
    };

    struct Reply {
        std::string body;
        int status = 200;
        std::string contentType = "application/json";
        Behaviour behaviour = Behaviour::Answer;
        std::chrono::milliseconds pause{0}; // Slowly only
        std::size_t pieceSize = 1024;       // Slowly only
        std::vector<std::string> headers{}; // more header lines, "Name: value"
    };

    // A request as received: its method, target, header lines and body (read
    // by Content-Length, at most 64 KiB).
    struct Request {
        std::string method;
        std::string target;
        std::vector<std::string> headers;
        std::string body;

        // The value of the first header of that name (any letter case).
        std::optional<std::string> Header(const std::string& name) const;
    };
    // Answers requests instead of the replies set with Serve, as long as it
    // gives one. Runs on the connection's thread.
    using Handler = std::function<std::optional<Reply>(const Request&)>;

    HttpFixture();
    ~HttpFixture();
    HttpFixture(const HttpFixture&) = delete;
    HttpFixture& operator=(const HttpFixture&) = delete;

    // A request whose target (path and query) equals `target` gets `reply`;
    // failing that, one whose path alone equals it. Anything else gets 404.
    // A later call for the same target replaces the earlier reply.
    void Serve(const std::string& target, Reply reply);

    void Handle(Handler handler);

    // "http://127.0.0.1:PORT", without a slash at the end.
    std::string BaseUrl() const;
    std::uint16_t Port() const;

    // The targets of the requests received so far, in order of arrival.
    std::vector<std::string> Targets() const;
    std::vector<Request> Requests() const;
    // The Authorization header of each of those requests ("" for none).
    std::vector<std::string> Authorizations() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
