/*
 * Gathers the display options, environment variables and presence of a Wayland plugin from which
 * choosePlatform decides.
 */
#include "app/qt_platform.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace vistrel {
namespace {

bool waylandPluginInstalled() {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'))) {
        // An unset variable splits into one empty string, and ":/opt/qt" into "" and "/opt/qt";
        // kept, the empty entry would make the search look in "/platforms" at the file system's
        // root.
        if (!dir.isEmpty()) {
            dirs << dir;
        }
    }
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString& dir : dirs) {
        const QDir platforms(dir + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

PlatformChoice platformForThisDesktop(int argc, const char* const* argv) {
    return choosePlatform(qtDisplayOptions(argc, argv), std::getenv("QT_QPA_PLATFORM"),
                          std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                          waylandPluginInstalled());
}

} // namespace vistrel
