#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rotator_connection.h"

// The steady clock of a test: it stands still until the test moves it.
class ManualClock {
public:
    RotatorTime Now() const { return now_; }
    std::function<RotatorTime()> Function() const
    {
        return [this] { return now_; };
    }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
    RotatorTime now_ = RotatorTime(std::chrono::hours(1000));
};

// A connection without a socket: it records what the session does with it,
// and the test plays the daemon through the session's On* calls. `log`
// holds one entry a call: "open host:port", "write <line>", "close",
// "leave <lines joined by blanks>".
class FakeConnection : public RotatorConnection {
public:
    std::vector<std::string> log;
    bool open = false;
    // The lines written to the connection open now, and how many of them the
    // test has answered.
    std::vector<std::string> commands;
    std::size_t answered = 0;

    void Open(const std::string& host, int port) override
    {
        log.push_back("open " + host + ":" + std::to_string(port));
        open = true;
        commands.clear();
        answered = 0;
    }
    void Write(std::string_view bytes) override
    {
        for (const std::string& line : Lines(bytes)) {
            log.push_back("write " + line);
            commands.push_back(line);
        }
    }
    void Close() override
    {
        log.push_back("close");
        open = false;
    }
    void Leave(std::string_view lastBytes) override
    {
        std::string joined;
        for (const std::string& line : Lines(lastBytes))
            joined += (joined.empty() ? "" : " ") + line;
        log.push_back("leave " + joined);
        open = false;
    }

    std::size_t Owed() const { return commands.size() - answered; }

    // The log from entry `from` on.
    std::vector<std::string> Since(std::size_t from) const
    {
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }

    // The "P" lines of the whole log, in order.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const std::string& entry : log)
            if (entry.rfind("write P ", 0) == 0)
                targets.push_back(entry.substr(6));
        return targets;
    }

private:
    static std::vector<std::string> Lines(std::string_view bytes)
    {
        std::vector<std::string> lines;
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            lines.emplace_back(bytes.substr(0, end));
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        }
        return lines;
    }
};

// hamlib's dummy rotator, as far as a test needs it: the answer to one
// command line, and the position that "P" sets at once.
struct DummyRotator {
    double azimuth = 0;
    double elevation = 0;

    std::string Answer(const std::string& line)
    {
        double az = 0, el = 0;
        if (line == "p") {
            char text[64];
            std::snprintf(text, sizeof text, "%.6f\n%.6f\n", azimuth, elevation);
            return text;
        }
        if (std::sscanf(line.c_str(), "P %lf %lf", &az, &el) == 2) {
            azimuth = az;
            elevation = el;
            return "RPRT 0\n";
        }
        return line == "S" ? "RPRT 0\n" : "RPRT -1\n";
    }

    // Answers every command not answered yet, one at a time, as each
    // answer may bring the next command.
    void Serve(FakeConnection& connection, RotatorConnectionEvents& events)
    {
        while (connection.open && connection.Owed() > 0)
            events.OnReceived(Answer(connection.commands[connection.answered++]));
    }
};
