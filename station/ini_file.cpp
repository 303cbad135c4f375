#include "ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

#include "ini_text.h"

namespace {

QString FileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadAll(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const std::optional<std::string> text = ReadAll(FileName(path_));
    if (!text)
        return std::string(defaultValue);
    return IniValue(*text, section, key).value_or(std::string(defaultValue));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const QString name = FileName(path_);
    const QFileInfo info(name);
    std::string text;
    if (info.exists()) {
        // A rename would replace a read-only file all the same (QSaveFile
        // checks this too), and an unreadable one would lose every other line.
        if (!info.isFile() || !info.isWritable())
            throw SettingsWriteError(path_);
        std::optional<std::string> old = ReadAll(name);
        if (!old)
            throw SettingsWriteError(path_);
        text = std::move(*old);
    }
    const std::string updated = IniWithValue(text, section, key, value);

    // Unbuffered: a buffered write cut short by a full disk only shows at
    // commit, and commit then still renames the cut file over the old one.
    QSaveFile file(name);
    // A folder that takes no new file (a writable file in a read-only
    // folder) has no room for the temporary: the file is then written in
    // place, without the all-or-nothing guarantee, rather than never.
    file.setDirectWriteFallback(true);
    const auto size = static_cast<qint64>(updated.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(updated.data(), size) != size
        || !file.commit())
        throw SettingsWriteError(path_);
}
