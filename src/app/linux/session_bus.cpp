#include "app/linux/session_bus.h"

#include "app/qt_platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>
#include <qaccessible_base.h> // QAccessible itself

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

// Qt's table of hooks for debugging tools (QtCore's qhooks): the callbacks told of each QObject
// made and destroyed. Exported by QtCore for such tools; its layout is versioned by its first
// entries.
extern quintptr g_qtHookData[] __asm__("qtHookData");

namespace vistrel {
namespace {

constexpr std::size_t kHookDataSize = 1;
constexpr std::size_t kAddQObjectHook = 3;
constexpr std::size_t kRemoveQObjectHook = 4;

// Long enough for a loaded desktop's bus to answer the first line, short enough that the window
// still shows within two seconds of the start.
constexpr std::chrono::milliseconds kStartDeadline{700};
constexpr std::chrono::milliseconds kWatchDeadline{500};
// Each look at a stopped daemon leaves a connection in its backlog, for it to take once it runs
// again: the looks grow rarer while it stays silent.
constexpr std::chrono::milliseconds kFirstWatchPause{500};
constexpr std::chrono::milliseconds kLongestWatchPause{5000};

// Fails at once, whoever connects to it: no file lies below /dev/null.
constexpr const char* kNoBus = "unix:path=/dev/null/no-bus";
const QString kOwnConnection = QStringLiteral("vistrel-session");
const QString kA11yService = QStringLiteral("org.a11y.Bus");
const QString kA11yPath = QStringLiteral("/org/a11y/bus");

using ObjectHook = void (*)(QObject*);

struct Held {
    bool hidden = false;
    std::string address;
    std::vector<BusSocket> sockets;
    bool setA11yAddress = false;
    quintptr previousAdd = 0;
    quintptr previousRemove = 0;
    std::mutex madeMutex;
    std::vector<QObject*> made; // every QObject made while the bridge is made
    QPointer<QObject> bridgeBus;
};

Held& held() {
    static Held h;
    return h;
}

void objectMade(QObject* object) {
    Held& h = held();
    {
        const std::lock_guard lock(h.madeMutex);
        h.made.push_back(object);
    }
    if (h.previousAdd != 0) {
        std::bit_cast<ObjectHook>(h.previousAdd)(object);
    }
}

void objectGone(QObject* object) {
    Held& h = held();
    {
        const std::lock_guard lock(h.madeMutex);
        std::erase(h.made, object);
    }
    if (h.previousRemove != 0) {
        std::bit_cast<ObjectHook>(h.previousRemove)(object);
    }
}

bool hooksUsable() {
    return g_qtHookData[kHookDataSize] > kRemoveQObjectHook;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool answersOn(const BusSocket& socket, std::chrono::steady_clock::time_point until) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::size_t room = sizeof(where.sun_path) - (socket.abstract ? 1 : 0) - 1;
    if (socket.name.empty() || socket.name.size() > room) {
        return false;
    }
    std::memcpy(where.sun_path + (socket.abstract ? 1 : 0), socket.name.data(), socket.name.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (socket.abstract ? 1 : 0) +
                               socket.name.size() + (socket.abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    bool answered = false;
    // A stopped daemon's socket still takes connections, into its backlog, until that is full.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0) {
        char line[64];
        const int written = std::snprintf(line, sizeof line, "%cAUTH EXTERNAL ", '\0');
        std::string greeting(line, static_cast<std::size_t>(written));
        for (const char c : std::to_string(::getuid())) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            greeting += hex;
        }
        greeting += "\r\n";
        if (::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(greeting.size())) {
            while (!answered) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    break;
                }
                pollfd p{fd, POLLIN, 0};
                const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready <= 0) {
                    break;
                }
                char reply[64];
                answered = ::recv(fd, reply, sizeof reply, 0) > 0;
                break;
            }
        }
    }
    ::close(fd);
    return answered;
}

// Once the bus answers, on the window's thread: the bridge joins the accessibility bus the
// session's launcher names, where accessibility is on (as the bridge itself would decide).
void joinAccessibility(const QDBusConnection& bus) {
    Held& h = held();
    if (!h.bridgeBus) {
        return;
    }
    QDBusMessage status = QDBusMessage::createMethodCall(
        kA11yService, kA11yPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    status << QStringLiteral("org.a11y.Status");
    auto* asked = new QDBusPendingCallWatcher(bus.asyncCall(status), qApp);
    QObject::connect(
        asked, &QDBusPendingCallWatcher::finished, qApp, [bus](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            const QDBusPendingReply<QVariantMap> props = *answered;
            const bool on = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
                            (!props.isError() &&
                             (props.value().value(QStringLiteral("IsEnabled")).toBool() ||
                              props.value().value(QStringLiteral("ScreenReaderEnabled")).toBool()));
            if (!on) {
                return;
            }
            const QDBusMessage get = QDBusMessage::createMethodCall(
                kA11yService, kA11yPath, kA11yService, QStringLiteral("GetAddress"));
            auto* call = new QDBusPendingCallWatcher(bus.asyncCall(get), qApp);
            QObject::connect(
                call, &QDBusPendingCallWatcher::finished, qApp, [](QDBusPendingCallWatcher* got) {
                    got->deleteLater();
                    const QDBusPendingReply<QString> address = *got;
                    QObject* bridgeBus = held().bridgeBus;
                    if (address.isError() || address.value().isEmpty() || bridgeBus == nullptr) {
                        return;
                    }
                    // The bridge's first try left a connection of that name.
                    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
                    QMetaObject::invokeMethod(bridgeBus, "connectA11yBus", Qt::DirectConnection,
                                              Q_ARG(QString, address.value()));
                });
        });
}

void watchUntilItAnswers(std::string address, std::vector<BusSocket> sockets) {
    std::thread([address = std::move(address), sockets = std::move(sockets)] {
        for (auto pause = kFirstWatchPause;; pause = std::min(pause * 2, kLongestWatchPause)) {
            if (busAnswers(sockets, kWatchDeadline)) {
                const QDBusConnection bus =
                    QDBusConnection::connectToBus(QString::fromStdString(address), kOwnConnection);
                if (bus.isConnected()) {
                    if (QCoreApplication* app = QCoreApplication::instance()) {
                        QMetaObject::invokeMethod(
                            app, [bus] { joinAccessibility(bus); }, Qt::QueuedConnection);
                    }
                    return;
                }
                QDBusConnection::disconnectFromBus(kOwnConnection);
            }
            std::this_thread::sleep_for(pause);
        }
    }).detach();
}

} // namespace

std::optional<std::vector<BusSocket>> busSockets(std::string_view address) {
    std::vector<BusSocket> out;
    bool any = false;
    while (!address.empty()) {
        const std::size_t end = address.find(';');
        std::string_view entry = address.substr(0, end);
        address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
        if (entry.empty()) {
            continue;
        }
        any = true;
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos || entry.substr(0, colon) != "unix") {
            return std::vector<BusSocket>{};
        }
        std::string_view keys = entry.substr(colon + 1);
        std::optional<BusSocket> socket;
        while (!keys.empty()) {
            const std::size_t comma = keys.find(',');
            const std::string_view pair = keys.substr(0, comma);
            keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                continue;
            }
            const std::string_view key = pair.substr(0, eq);
            if (key == "path" || key == "abstract") {
                socket = BusSocket{unescaped(pair.substr(eq + 1)), key == "abstract"};
            }
        }
        if (!socket) {
            return std::vector<BusSocket>{}; // tmpdir= or dir= name where to listen, not connect
        }
        out.push_back(*socket);
    }
    if (!any) {
        return std::nullopt;
    }
    return out;
}

bool busAnswers(const std::vector<BusSocket>& sockets, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    return std::any_of(sockets.begin(), sockets.end(),
                       [until](const BusSocket& s) { return answersOn(s, until); });
}

QDBusConnection sessionBus() {
    return held().hidden ? QDBusConnection(kOwnConnection) : QDBusConnection::sessionBus();
}

void holdSessionBusAtStart() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || address[0] == '\0') {
        return;
    }
    const auto sockets = busSockets(address);
    if (!sockets || sockets->empty() || busAnswers(*sockets, kStartDeadline)) {
        return; // it answers, or the program cannot tell: Qt's own way
    }
    Held& h = held();
    h.hidden = true;
    h.address = address;
    h.sockets = *sockets;
    // The bridge takes a named accessibility bus without asking the session bus for one; Qt's
    // own session connection fails at once and stays failed: nothing in Qt waits on it later.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    const char* a11y = std::getenv("AT_SPI_BUS_ADDRESS");
    if (a11y == nullptr || a11y[0] == '\0') {
        ::setenv("AT_SPI_BUS_ADDRESS", kNoBus, 1);
        h.setA11yAddress = true;
        if (hooksUsable()) {
            h.previousAdd = g_qtHookData[kAddQObjectHook];
            h.previousRemove = g_qtHookData[kRemoveQObjectHook];
            g_qtHookData[kAddQObjectHook] = std::bit_cast<quintptr>(&objectMade);
            g_qtHookData[kRemoveQObjectHook] = std::bit_cast<quintptr>(&objectGone);
        }
    }
}

void sessionBusApplicationMade() {
    Held& h = held();
    if (!h.hidden) {
        return;
    }
    // The bridge and Qt's own session connection, made now while the bus is hidden; the
    // connection fails for good.
    (void)QAccessible::isActive();
    (void)QDBusConnection::sessionBus();
    if (h.setA11yAddress && hooksUsable()) {
        g_qtHookData[kAddQObjectHook] = h.previousAdd;
        g_qtHookData[kRemoveQObjectHook] = h.previousRemove;
        const std::lock_guard lock(h.madeMutex);
        // The bridge's connection to the accessibility bus: the object that can be told an
        // address to join.
        for (QObject* object : h.made) {
            if (object->metaObject()->indexOfMethod("connectA11yBus(QString)") >= 0) {
                h.bridgeBus = object;
                break;
            }
        }
        h.made.clear();
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", h.address.c_str(), 1);
    if (h.setA11yAddress) {
        ::unsetenv("AT_SPI_BUS_ADDRESS");
    }
    watchUntilItAnswers(h.address, h.sockets);
}

} // namespace vistrel
