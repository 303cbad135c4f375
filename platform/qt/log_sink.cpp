#include "log_sink.h"

#include <QLoggingCategory>

namespace {

// Feed lines are for debugging; the rotator's state changes are worth
// keeping by default. Local to this file, so that a room still declaring a
// category of the same name links beside it; the rules switch both by name.
Q_LOGGING_CATEGORY(lcFeed, "avistrel.feed", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRotator, "avistrel.rotator", QtInfoMsg)

const QLoggingCategory& Category(LogChannel channel)
{
    return channel == LogChannel::Feed ? lcFeed() : lcRotator();
}

QtMsgType MessageType(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QtDebugMsg;
    case LogLevel::Info: return QtInfoMsg;
    case LogLevel::Warning: break;
    }
    return QtWarningMsg;
}

} // namespace

bool LogEnabled(LogChannel channel, LogLevel level)
{
    return Category(channel).isEnabled(MessageType(level));
}

void LogWrite(LogChannel channel, LogLevel level, const std::string& line)
{
    const QLoggingCategory& category = Category(channel);
    const QByteArray text = QByteArray::fromStdString(line);
    switch (level) {
    case LogLevel::Debug: qCDebug(category, "%s", text.constData()); break;
    case LogLevel::Info: qCInfo(category, "%s", text.constData()); break;
    case LogLevel::Warning: qCWarning(category, "%s", text.constData()); break;
    }
}
