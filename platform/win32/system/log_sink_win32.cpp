#include "log_sink.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "wide_text.h"

namespace {

const char* ChannelName(LogChannel channel)
{
    return channel == LogChannel::Feed ? "avistrel.feed" : "avistrel.rotator";
}

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: break;
    }
    return "warning";
}

// The file AVISTREL_LOG names, opened for appending at the first line; it
// then takes every level of every channel.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool asked = false;

    LogFile()
    {
        const wchar_t* path = _wgetenv(L"AVISTREL_LOG");
        asked = path != nullptr && *path != L'\0';
        if (asked)
            file = _wfopen(path, L"ab");
    }
};

LogFile& TheLogFile()
{
    static LogFile log;
    return log;
}

} // namespace

// Without a file, the same defaults as the Linux program: the feed's
// warnings and the rotator's news.
bool LogEnabled(LogChannel channel, LogLevel level)
{
    if (TheLogFile().asked)
        return true;
    return level == LogLevel::Warning || (channel == LogChannel::Rotator && level == LogLevel::Info);
}

void LogWrite(LogChannel channel, LogLevel level, const std::string& line)
{
    const std::string text = std::string(ChannelName(channel)) + "." + LevelName(level) + ": " + line + "\n";
    LogFile& log = TheLogFile();
    if (log.file != nullptr) {
        const std::lock_guard<std::mutex> lock(log.mutex);
        std::fwrite(text.data(), 1, text.size(), log.file);
        std::fflush(log.file);
        return;
    }
    if (const auto wide = WideFromUtf8(text))
        OutputDebugStringW(wide->c_str());
}
