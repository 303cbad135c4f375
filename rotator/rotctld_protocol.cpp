/*
 * Builds the text commands sent to rotctld and reads its replies. LineReader cuts received bytes
 * into capped lines, ReadReplyLine classifies one line, and ReplyCollector feeds each line of one
 * command's answer through it until the answer is done or bad.
 */
#include "rotctld_protocol.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "trimmed.h"

namespace {

// Enough for "P -123.45 -12.34" with room to spare.
constexpr std::size_t kCommandRoom = 64;
// A bad line shown in a panel or a log is cut to this.
constexpr std::size_t kShownBadLine = 40;

// std::to_chars ignores the locale, so the decimal point stays a point: 123.4 becomes "123.40" and
// -5 becomes "-5.00".
void AppendFixed2(std::string& out, double value)
{
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, 2);
    out.append(digits.data(), result.ptr);
}

// True only when the whole text parses: "12" passes, while "12x", " 12" and an empty text fail.
template <typename T>
bool WholeNumber(std::string_view text, T& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

std::string SetPositionCommand(double azimuth, double elevation)
{
    std::string command;
    command.reserve(kCommandRoom);
    command += "P ";
    AppendFixed2(command, azimuth);
    command += ' ';
    AppendFixed2(command, elevation);
    command += '\n';
    return command;
}

std::string HamlibErrorText(int code)
{
    // rigerror()'s table in hamlib 4.5 (rig.h, RIG_OK to RIG_EPOWER).
    static constexpr const char* kTexts[] = {
        "command completed successfully",
        "invalid parameter",
        "invalid configuration",
        "memory shortage",
        "feature not implemented",
        "communication timed out",
        "IO error",
        "internal hamlib error",
        "protocol error",
        "command rejected by the rig",
        "command performed, but argument truncated",
        "feature not available",
        "target VFO unaccessible",
        "communication bus error",
        "communication bus collision",
        "NULL handle or invalid pointer parameter",
        "invalid VFO",
        "argument out of domain",
        "function deprecated",
        "security error",
        "rig is not powered on",
    };
    constexpr int kCount = static_cast<int>(std::size(kTexts));
    // The code's magnitude indexes the table, so -6 gives the seventh text and 0 gives the first;
    // positive codes and magnitudes past the end give "unknown error".
    const int index = code < 0 ? -code : code;
    if (code > 0 || index >= kCount)
        return "unknown error";
    return kTexts[index];
}

bool LineReader::Add(std::string_view bytes)
{
    if (failed_)
        return false;
    // Each pass adds the bytes up to the next newline to the partial line, checking the cap first
    // so nothing past it is ever held; "12.5\r\n-3" yields the line "12.5" and keeps "-3" for the
    // next call.
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (buffer_.size() + piece.size() > kMaxLineBytes) {
            failed_ = true;
            buffer_.clear();
            return false;
        }
        buffer_.append(piece);
        if (end == std::string_view::npos)
            break;
        if (!buffer_.empty() && buffer_.back() == '\r')
            buffer_.pop_back();
        lines_.push_back(std::move(buffer_));
        buffer_.clear();
        bytes.remove_prefix(end + 1);
    }
    return true;
}

std::optional<std::string> LineReader::NextLine()
{
    // Once every stored line has been handed out, the vector is emptied and the index reset so it
    // does not keep growing.
    if (next_ >= lines_.size()) {
        lines_.clear();
        next_ = 0;
        return std::nullopt;
    }
    return std::move(lines_[next_++]);
}

void LineReader::Clear()
{
    buffer_.clear();
    lines_.clear();
    next_ = 0;
    failed_ = false;
}

ReplyLine ReadReplyLine(std::string_view line)
{
    ReplyLine reply;
    const std::string_view text = Trimmed(line);
    constexpr std::string_view kReport = "RPRT ";
    // A line starting with "RPRT " is never read as a number; a code after it that does not parse
    // leaves the kind Other.
    if (text.substr(0, kReport.size()) == kReport) {
        if (WholeNumber(Trimmed(text.substr(kReport.size())), reply.code))
            reply.kind = ReplyLine::Kind::Report;
        return reply;
    }
    // from_chars accepts texts such as "inf" and "nan", so isfinite keeps them out of the Number
    // kind.
    if (WholeNumber(text, reply.value) && std::isfinite(reply.value))
        reply.kind = ReplyLine::Kind::Number;
    return reply;
}

ReplyCollector::Status ReplyCollector::Add(std::string_view line)
{
    // Nothing belongs after a whole answer, or after a line that did not fit.
    if (ended_) {
        badLine_ = std::string(line.substr(0, kShownBadLine));
        return Status::Bad;
    }
    const Status status = Take(line);
    ended_ = status != Status::NeedMore;
    return status;
}

ReplyCollector::Status ReplyCollector::Take(std::string_view line)
{
    const ReplyLine reply = ReadReplyLine(line);
    // A report ends any command; for "p" it comes only on error.
    if (reply.kind == ReplyLine::Kind::Report && count_ == 0) {
        code_ = reply.code;
        if (expect_ == Expect::Position && code_ == 0) {
            // A success report where two angles belong.
            badLine_ = std::string(line.substr(0, kShownBadLine));
            return Status::Bad;
        }
        return Status::Done;
    }
    // Numbers fill the azimuth, then the elevation, and the second completes the answer; a number
    // where a report is expected falls through to Bad.
    if (expect_ == Expect::Position && reply.kind == ReplyLine::Kind::Number) {
        values_[count_++] = reply.value;
        return count_ == 2 ? Status::Done : Status::NeedMore;
    }
    badLine_ = std::string(line.substr(0, kShownBadLine));
    return Status::Bad;
}
