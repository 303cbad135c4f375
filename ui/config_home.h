#pragma once

#include <QByteArray>
#include <QString>

// A start from the menu keeps its settings in the user's configuration
// folder instead of whatever folder the desktop starts programs in. The
// program then works in that folder, so everything that goes by the current
// directory (Avistrel.ini above all) follows.

// $XDG_CONFIG_HOME/avistrel, or <home>/.config/avistrel when the variable is
// unset, empty or not an absolute path (the XDG rules ignore relative ones).
QString ConfigHomeFolder(const QByteArray& xdgConfigHome, const QString& home);

// Creates ConfigHomeFolder of this process's environment (private to the
// user when new) and makes it the current directory. Returns an empty text,
// or why the folder cannot be used; the current directory is then unchanged.
QString EnterConfigHome();
