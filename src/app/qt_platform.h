#pragma once

#include <string>

namespace vistrel {

// Which of Qt's window system plugins the program runs on, chosen before QApplication is made.
// Placement at start and "Always on top" need an X11 window, so where an X server is there
// (XWayland too) and the user has chosen no platform, it is xcb; with a Wayland display alone,
// Wayland. Without any display there is nothing to open the window on.
struct PlatformChoice {
    std::string platform; // for QT_QPA_PLATFORM; empty: leave the choice as it is
    std::string display;  // for DISPLAY; empty: leave it as it is
    std::string error;    // not empty: no window can be opened; the line to print
};

// Qt's own options on the program's command line that choose where the window opens:
// -platform NAME[:PARAMETERS] and -display NAME, with one dash or two, the value after a blank
// or after "=". Empty where not given.
struct QtDisplayOptions {
    std::string platform; // as given, parameters included ("xcb:display=:5")
    std::string display;  // the X display named by -display or by the platform's parameters
};
QtDisplayOptions qtDisplayOptions(int argc, const char* const* argv);

// From Qt's options and QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (null or empty where
// unset). An option wins over its variable, as in Qt; what an option chose is passed on in the
// variable too, so Qt uses it in each of the forms accepted here.
PlatformChoice choosePlatform(const QtDisplayOptions& options, const char* qtPlatform,
                              const char* display, const char* waylandDisplay,
                              bool waylandPluginInstalled);

// The choice for the desktop the program starts on, from its command line and environment. On
// Linux that is choosePlatform's, with a look for the Wayland plugin (Debian: qt6-wayland); on
// Windows there is one window system and Qt's own choice stands.
PlatformChoice platformForThisDesktop(int argc, const char* const* argv);

// Held while QApplication is made. Should the window system plugin fail there (a DISPLAY whose
// X server does not answer), Qt would abort after a screenful of advice; instead one line names
// what failed and the program ends with status 1. Qt's messages meanwhile are held back and,
// once the application stands, passed on as they came.
class PlatformStartGuard final {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

// A session bus that does not answer (its daemon stopped or hung) must not hold up the window:
// Qt asks it while the application and the window are made (the accessibility bridge, the
// global menu's look-up), and each of its calls waits 25 s. Called before QApplication is made:
// where the bus does not answer within a moment, Qt is kept off it (see docs/architecture.md),
// and the bus is watched; accessibility and the notices join it once it answers. Nothing on
// Windows.
void holdSessionBusAtStart();
// Called once QApplication stands, before any widget is made.
void sessionBusApplicationMade();

} // namespace vistrel
