#include "app/qt_platform.h"

namespace vistrel {

// Windows has one window system, always there in a desktop session; Qt loads its plugin
// (platforms/qwindows.dll beside the program) unless -platform or QT_QPA_PLATFORM names
// another. DISPLAY means nothing here, even where it is set (under Wine it is the X server Wine
// draws on).
PlatformChoice platformForThisDesktop(int /*argc*/, const char* const* /*argv*/) {
    return {};
}

// Qt's Windows plugin asks no session bus.
void holdSessionBusAtStart() {}
void sessionBusApplicationMade() {}

} // namespace vistrel
