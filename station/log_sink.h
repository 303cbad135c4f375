#pragma once

#include <sstream>
#include <string>

// Diagnostics a user can switch on, by channel. Platform seam: Qt's logging
// categories on Linux ("avistrel.feed", "avistrel.rotator"; switched with
// QT_LOGGING_RULES), OutputDebugString on Windows, or the file that
// AVISTREL_LOG names there. Never a secret in a line: at most a length or
// the last four characters.
enum class LogChannel { Feed, Rotator };
enum class LogLevel { Debug, Info, Warning };

// Whether lines of this level reach anyone; callers skip building them
// otherwise.
bool LogEnabled(LogChannel channel, LogLevel level);
void LogWrite(LogChannel channel, LogLevel level, const std::string& line);

// Log(LogChannel::Feed, LogLevel::Debug, "fetched", bytes, "bytes"): the parts
// joined by single blanks, built only when the level is on.
template <class... Parts>
void Log(LogChannel channel, LogLevel level, const Parts&... parts)
{
    if (!LogEnabled(channel, level))
        return;
    std::ostringstream line;
    const char* gap = "";
    ((line << gap << parts, gap = " "), ...);
    LogWrite(channel, level, line.str());
}
