/*
 * Runs one position test against rotctld. Start opens the connection and sets a deadline,
 * OnConnected sends the get-position command, and OnReceived passes bytes through the line reader
 * into the reply collector until it is done or bad. Every way a test can finish leads to End,
 * which clears the deadline, leaves or closes the connection, resets the reader and reports
 * through onFinished; Cancel does the same cleanup without a report. open_ guards every event
 * handler, so events that arrive after End or Cancel are ignored, and Tick acts only once the
 * clock has reached the deadline.
 */
#include "position_probe.h"

#include <utility>

#include "angle_text.h"
#include "duration_text.h"
#include "log_sink.h"

PositionProbe::PositionProbe(RotatorConnection& connection, std::function<RotatorTime()> clock)
    : connection_(connection), clock_(std::move(clock))
{
}

void PositionProbe::Cancel()
{
    SetDeadline(std::nullopt);
    if (open_) {
        open_ = false;
        connection_.Close();
    }
    connected_ = false;
    reader_.Clear();
}

void PositionProbe::Start(const RotatorAddress& address, int timeoutMs)
{
    // A test still under way is dropped without a report before the new one begins.
    Cancel();
    if (!address.ok()) {
        End(false, address.error);
        return;
    }
    // Each test gets a fresh collector, so lines kept from an earlier reply cannot mix into this
    // one.
    reply_ = ReplyCollector(ReplyCollector::Expect::Position);
    timeoutMs_ = timeoutMs;
    SetDeadline(clock_() + std::chrono::milliseconds(timeoutMs));
    Log(LogChannel::Rotator, LogLevel::Debug, "test of", address.Shown());
    // open_ is set before Open because every handler ignores events while it is false.
    open_ = true;
    connection_.Open(address.host, address.port);
}

void PositionProbe::Tick()
{
    if (!deadline_ || clock_() < *deadline_)
        return;
    const std::string within = " within " + DurationText(timeoutMs_);
    // connected_ tells which stage ran out of time: with 5000 ms the text reads "no answer within
    // 5 s" after connecting and "no connection within 5 s" before.
    End(false, connected_ ? "no answer" + within : "no connection" + within);
}

void PositionProbe::OnConnected()
{
    if (!open_)
        return;
    connected_ = true;
    connection_.Write(kGetPositionCommand);
}

void PositionProbe::OnReceived(std::string_view bytes)
{
    if (!open_)
        return;
    // A failed Add means a line grew past the reader's cap, and the test ends at once.
    if (!reader_.Add(bytes)) {
        End(false, "a reply line longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
        return;
    }
    while (const std::optional<std::string> line = reader_.NextLine()) {
        switch (reply_.Add(*line)) {
        case ReplyCollector::Status::NeedMore: break;
        case ReplyCollector::Status::Done:
            // A nonzero report code fails the test with the code and its Hamlib text; zero reports
            // the position that was read.
            if (reply_.Code() != 0)
                End(false, "RPRT " + std::to_string(reply_.Code()) + " " + HamlibErrorText(reply_.Code()));
            else
                End(true, "at " + AngleText(Aim{reply_.Azimuth(), reply_.Elevation()}));
            return;
        case ReplyCollector::Status::Bad:
            End(false, "\"" + reply_.BadLine() + "\" is no answer to \"p\"");
            return;
        }
    }
}

void PositionProbe::OnError(const std::string& reason)
{
    if (open_)
        End(false, reason);
}

void PositionProbe::OnClosed()
{
    if (open_)
        End(false, "the daemon closed the connection");
}

void PositionProbe::End(bool ok, const std::string& text)
{
    SetDeadline(std::nullopt);
    if (open_) {
        open_ = false;
        // Once connected, the daemon is sent the quit command through Leave; a connection that was
        // never made is simply closed.
        if (connected_)
            connection_.Leave(kQuitCommand);
        else
            connection_.Close();
    }
    connected_ = false;
    reader_.Clear();
    Log(LogChannel::Rotator, LogLevel::Debug, "test:", text);
    if (onFinished)
        onFinished(ok, text);
}

void PositionProbe::SetDeadline(std::optional<RotatorTime> deadline)
{
    // onDueChanged fires only when the deadline really changes, so clearing an already empty
    // deadline stays silent.
    if (deadline == deadline_)
        return;
    deadline_ = deadline;
    if (onDueChanged)
        onDueChanged(deadline_);
}
