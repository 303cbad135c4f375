#include "settings_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

QString FileName(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace

std::optional<std::string> CurrentFolderText()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    return here.string();
}

StoredFileState SettingsFileState(const std::string& path)
{
    const QFileInfo info(FileName(path));
    if (!info.exists())
        return StoredFileState::Missing;
    // A rename would replace a read-only file all the same (QSaveFile
    // checks this too).
    return info.isFile() && info.isWritable() ? StoredFileState::Writable : StoredFileState::NotWritable;
}

std::optional<std::string> ReadSettingsText(const std::string& path)
{
    QFile file(FileName(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read straight into the string: for a large file, a copy through a
    // QByteArray costs as much again as the read.
    std::string text(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), '\0');
    const qint64 got = file.read(text.data(), static_cast<qint64>(text.size()));
    if (got < 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    // Whatever the size did not tell: a file that grew meanwhile, or one
    // whose size the system does not know.
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    text.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    return text;
}

bool ReplaceSettingsText(const std::string& path, const std::string& text)
{
    // Unbuffered: a buffered write cut short by a full disk only shows at
    // commit, and commit then still renames the cut file over the old one.
    QSaveFile file(FileName(path));
    // A folder that takes no new file (a writable file in a read-only
    // folder) has no room for the temporary: the file is then written in
    // place, without the all-or-nothing guarantee, rather than never.
    file.setDirectWriteFallback(true);
    const auto size = static_cast<qint64>(text.size());
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text.data(), size) == size
           && file.commit();
}
