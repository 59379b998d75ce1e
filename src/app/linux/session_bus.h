#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDBusConnection;

namespace vistrel {

// A socket a bus address names: "unix:path=/run/user/1000/bus" or "unix:abstract=/tmp/dbus-x".
struct BusSocket {
    std::string name; // the path, or the abstract name without its leading NUL
    bool abstract = false;
};

// The sockets of a D-Bus address, in its order (entries split at ';', values unescaped).
// Empty where an entry is of another kind (tcp:, autolaunch:, unixexec:): the program cannot
// look at such a bus by itself and leaves it to Qt. nullopt where the address names nothing.
std::optional<std::vector<BusSocket>> busSockets(std::string_view address);

// Whether a daemon answers on one of the sockets within `deadline`: it replies to the first
// line of the authentication (a stopped or hung daemon accepts the connection, says nothing).
bool busAnswers(const std::vector<BusSocket>& sockets, std::chrono::milliseconds deadline);

// The session bus for the program's own calls (the notices): Qt's own connection where the bus
// answered at start; where it did not, the program's connection once it answers, and a
// connection that is not connected until then.
QDBusConnection sessionBus();

// holdSessionBusAtStart and sessionBusApplicationMade are declared in app/qt_platform.h.

} // namespace vistrel
