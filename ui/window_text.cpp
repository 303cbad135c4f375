/*
 * Converts between byte strings and QString, with one fallback each way. Decoding tries strict
 * UTF-8 first and falls back to Windows-1252; encoding tries Windows-1252 first and falls back to
 * UTF-8. Each thread keeps its own converters, and every call resets them first, so no call sees
 * another call's state or errors.
 */
#include "window_text.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr const char* kCodePage = "windows-1252";
// Stateless makes every call stand alone. ConvertInitialBom keeps a leading byte-order mark as a
// character instead of dropping it.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QByteArrayView View(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QString ToWindowText(std::string_view bytes)
{
    // Opening the code-page converter is not free, and the lists convert
    // thousands of lines per poll: keep one of each.
    thread_local QStringDecoder utf8(QStringConverter::Utf8, kFlags);
    thread_local QStringDecoder codePage(kCodePage, kFlags);
    // Resetting clears the error flag, which would otherwise stay set after an earlier bad input.
    utf8.resetState();
    QString text = utf8.decode(View(bytes));
    // One invalid byte, such as a lone 0xB0, sends the whole text to the code-page decoder.
    if (!utf8.hasError())
        return text;
    codePage.resetState();
    return codePage.decode(View(bytes));
}

std::string FromWindowText(const QString& text)
{
    thread_local QStringEncoder codePage(kCodePage, kFlags);
    codePage.resetState();
    const QByteArray encoded = codePage.encode(text);
    if (!codePage.hasError())
        return Bytes(encoded);
    // A single character with no Windows-1252 code, a Cyrillic letter for example, makes the whole
    // text UTF-8.
    return Bytes(text.toUtf8());
}
