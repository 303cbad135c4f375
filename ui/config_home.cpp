#include "config_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ConfigHomeFolder(const QByteArray& xdgConfigHome, const QString& home)
{
    QString base = QFile::decodeName(xdgConfigHome);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = home + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/avistrel"));
}

QString EnterConfigHome()
{
    const QString folder = ConfigHomeFolder(qgetenv("XDG_CONFIG_HOME"), QDir::homePath());
    if (!QFileInfo::exists(folder)) {
        // The parent (~/.config) is shared with other programs and gets the
        // usual mode; only our own folder is closed to others. A second copy
        // starting at the same moment may win the race: checked below.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFileInfo::exists(folder))
            return QStringLiteral("cannot create the settings folder ") + folder;
    }
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the settings folder ") + folder + QStringLiteral(" is not a folder");
    if (!QDir::setCurrent(folder))
        return QStringLiteral("cannot enter the settings folder ") + folder;
    return {};
}
