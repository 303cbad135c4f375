#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// hamlib's rotctld speaks plain text over TCP, one command per line. These
// are the commands this program sends and the replies it reads; nothing here
// touches a socket.

// "P 123.40 5.20\n": turn to azimuth and elevation, in degrees. Always with a
// decimal point, whatever the process locale says.
std::string SetPositionCommand(double azimuth, double elevation);
inline constexpr std::string_view kGetPositionCommand = "p\n";
inline constexpr std::string_view kStopCommand = "S\n";
inline constexpr std::string_view kQuitCommand = "q\n";

// hamlib's text for a return code (the n of "RPRT n", negative on error),
// as rigerror() gives it; "unknown error" for codes hamlib does not list.
std::string HamlibErrorText(int code);

// Cuts the byte stream into lines at "\n" (a "\r" before it is dropped). A
// line longer than the cap, ended or not, makes the reader fail: nothing a
// daemon sends can make it hold more than the cap.
class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = 256;

    // Adds received bytes; false once a line went past the cap.
    bool Add(std::string_view bytes);
    // The next whole line, if one has arrived.
    std::optional<std::string> NextLine();
    bool Failed() const { return failed_; }
    // Bytes held that do not end a line yet.
    bool HasPartialLine() const { return !buffer_.empty(); }
    void Clear();

private:
    std::string buffer_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

// What one reply line says.
struct ReplyLine {
    enum class Kind {
        Report, // "RPRT n"
        Number, // a plain number, as in the answer to "p"
        Other,  // anything else: the daemon is not speaking the protocol
    };
    Kind kind = Kind::Other;
    int code = 0;       // Report
    double value = 0;   // Number
};
ReplyLine ReadReplyLine(std::string_view line);

// The answer to one command, fed line by line.
class ReplyCollector {
public:
    enum class Expect { Report, Position };
    enum class Status { NeedMore, Done, Bad };

    explicit ReplyCollector(Expect expect) : expect_(expect) {}

    Status Add(std::string_view line);

    // Done: the code (0 for a position), and for a position its two angles.
    int Code() const { return code_; }
    double Azimuth() const { return values_[0]; }
    double Elevation() const { return values_[1]; }
    // Bad: the line that did not fit, cut short for a log or a panel.
    const std::string& BadLine() const { return badLine_; }

private:
    Status Take(std::string_view line);

    Expect expect_;
    bool ended_ = false;
    int code_ = 0;
    double values_[2] = {0, 0};
    int count_ = 0;
    std::string badLine_;
};
