/*
 * Settles which Qt platform plugin and X display to start on, and reduces a plugin failure at
 * start to one line on stderr. qtDisplayOptions() reads the command line; choosePlatform() weighs
 * its result against the environment values and returns either names to pass on or an error line.
 * PlatformStartGuard diverts Qt's messages into a list, which its destructor replays to the former
 * handler. Qt takes a plain function as handler, so that list and the former handler are globals,
 * and two guards must not overlap.
 */
#include "app/qt_platform.h"

#include <QMessageLogContext>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace vistrel {
namespace {

// A variable set to an empty string counts as unset, so DISPLAY="" is treated like no DISPLAY.
bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// Holds copies, because the pointers in Qt's message context are not good after the handler
// returns. File, line and function are not kept.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
std::vector<HeldMessage> g_held;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // Qt aborts once the handler returns from a fatal message, so the program has to end in here.
    // The cause is the fatal text's first line unless a qt.qpa message was held earlier; the first
    // of those wins.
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
        // Ends at once with status 1, running no exit hooks or static destructors while
        // QApplication is half built.
        std::_Exit(1);
    }
    g_held.push_back({type, category, text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard() {
    g_previousHandler = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
    // The former handler goes back first, so a message logged during the replay reaches it
    // directly and does not grow the list being walked.
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage& held : g_held) {
        // The context stores only a pointer to the category, so this byte array must live until
        // the handler call is done.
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

// Arguments that match neither name are skipped, and a repeated option overrides the earlier one.
QtDisplayOptions qtDisplayOptions(int argc, const char* const* argv) {
    QtDisplayOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg.starts_with("--")) {
            arg.remove_prefix(1);
        }
        for (const std::string_view name : {"-platform", "-display"}) {
            std::string value;
            // A name given as the last argument has no value to take; it fails the "=" test as
            // well and is ignored.
            if (arg == name && i + 1 < argc) {
                value = argv[++i];
            } else if (arg.starts_with(name) && arg.substr(name.size()).starts_with('=')) {
                // "-platform=xcb" has a name of 9 characters, so the value starts at 10: "xcb".
                // Requiring the "=" right after the name keeps longer option names from matching.
                value = arg.substr(name.size() + 1);
            } else {
                continue;
            }
            (name == "-platform" ? options.platform : options.display) = value;
            break;
        }
    }
    // "xcb:display=:5": the X display is the rest of the parameters (it has a colon itself).
    constexpr std::string_view kDisplayParameter = ":display=";
    // In "xcb:display=:5" the parameter is found at 3 and is 9 long, so the display is the text
    // from 12 on, ":5". A display from -display itself is kept.
    if (const std::size_t at = options.platform.find(kDisplayParameter);
        at != std::string::npos && options.display.empty()) {
        options.display = options.platform.substr(at + kDisplayParameter.size());
    }
    return options;
}

PlatformChoice choosePlatform(const QtDisplayOptions& options, const char* qtPlatform,
                              const char* display, const char* waylandDisplay,
                              bool waylandPluginInstalled) {
    const char* const noDisplay =
        "vistrel: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
        "set); start it in a desktop session";
    const std::string xDisplay = !options.display.empty() ? options.display
                                 : isSet(display)         ? std::string(display)
                                                          : std::string();
    const std::string chosen = !options.platform.empty() ? options.platform
                               : isSet(qtPlatform)       ? std::string(qtPlatform)
                                                         : std::string();
    // Only the part before the first colon names the plugin; without a colon, find() gives npos
    // and the whole text is compared.
    if (!chosen.empty()) {
        // The user's choice stands; only the one that surely cannot work is told plainly.
        if (chosen.substr(0, chosen.find(':')) == "xcb" && xDisplay.empty()) {
            return {{},
                    {},
                    "vistrel: no display to open the window on: the platform is xcb and no X "
                    "display is named (neither DISPLAY nor -display)"};
        }
        // Passes on only what the options said. A choice made through QT_QPA_PLATFORM alone
        // returns empty strings, which leave the variables as they are.
        return {options.platform, options.display, {}};
    }
    // Tested before Wayland, so with both displays set the answer is xcb. The display field stays
    // empty when the name came from DISPLAY, which already holds it.
    if (!xDisplay.empty()) {
        return {"xcb", options.display, {}};
    }
    if (isSet(waylandDisplay)) {
        if (waylandPluginInstalled) {
            return {"wayland", {}, {}};
        }
        return {{},
                {},
                "vistrel: no display to open the window on: there is only a Wayland display, "
                "and Qt's Wayland plugin is not installed (Debian package qt6-wayland)"};
    }
    return {{}, {}, noDisplay};
}

} // namespace vistrel
