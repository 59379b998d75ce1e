#include "app/qt_platform.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <string_view>

namespace vistrel {
namespace {

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

} // namespace

PlatformChoice choosePlatform(const char* qtPlatform, const char* display,
                              const char* waylandDisplay, bool waylandPluginInstalled) {
    const char* const noDisplay =
        "vistrel: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
        "set); start it in a desktop session";
    if (isSet(qtPlatform)) {
        // The user's choice stands; only the one that surely cannot work is told plainly.
        if (std::string_view(qtPlatform) == "xcb" && !isSet(display)) {
            return {{},
                    "vistrel: no display to open the window on: QT_QPA_PLATFORM is xcb and "
                    "DISPLAY is not set"};
        }
        return {};
    }
    if (isSet(display)) {
        return {"xcb", {}};
    }
    if (isSet(waylandDisplay)) {
        if (waylandPluginInstalled) {
            return {"wayland", {}};
        }
        return {{},
                "vistrel: no display to open the window on: there is only a Wayland display, "
                "and Qt's Wayland plugin is not installed (Debian package qt6-wayland)"};
    }
    return {{}, noDisplay};
}

bool waylandPluginInstalled() {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'))) {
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

} // namespace vistrel
