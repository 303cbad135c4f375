/*
 * Maps each log channel to its own Qt logging category and each level to a Qt message type, so
 * Qt's filter rules decide both whether a line is wanted and whether it is written.
 */
#include "log_sink.h"

#include <QLoggingCategory>

namespace {

// Feed lines are for debugging; the rotator's state changes are worth
// keeping by default.
Q_LOGGING_CATEGORY(feedCategory, "avistrel.feed", QtWarningMsg)
Q_LOGGING_CATEGORY(rotatorCategory, "avistrel.rotator", QtInfoMsg)

const QLoggingCategory& Category(LogChannel channel)
{
    return channel == LogChannel::Feed ? feedCategory() : rotatorCategory();
}

QtMsgType MessageType(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QtDebugMsg;
    case LogLevel::Info: return QtInfoMsg;
    // Warning, and any value outside the enum, leaves the switch and becomes QtWarningMsg.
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
    // Passing the line through "%s" keeps any percent sign in it from being read as a format
    // directive.
    case LogLevel::Debug: qCDebug(category, "%s", text.constData()); break;
    case LogLevel::Info: qCInfo(category, "%s", text.constData()); break;
    case LogLevel::Warning: qCWarning(category, "%s", text.constData()); break;
    }
}
