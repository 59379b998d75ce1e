#include "app/qt_platform.h"

#include <QMessageLogContext>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace vistrel {
namespace {

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
std::vector<HeldMessage> g_held;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (type == QtFatalMsg) {
        // The plugin's own warning says what failed ("could not connect to display :1").
        QString cause = text.section(QLatin1Char('\n'), 0, 0);
        for (const HeldMessage& held : g_held) {
            if (held.category.startsWith(QLatin1String("qt.qpa"))) {
                cause = held.text;
                break;
            }
        }
        std::fprintf(stderr, "vistrel: no display to open the window on: %s\n",
                     cause.toLocal8Bit().constData());
        std::_Exit(1);
    }
    g_held.push_back({type, category, text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard() {
    g_previousHandler = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage& held : g_held) {
        const QByteArray category = held.category.toLatin1();
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         category.isEmpty() ? "default" : category.constData());
        if (g_previousHandler != nullptr) {
            g_previousHandler(held.type, context, held.text);
        } else {
            std::fprintf(stderr, "%s\n", held.text.toLocal8Bit().constData());
        }
    }
    g_held.clear();
}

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

} // namespace vistrel
