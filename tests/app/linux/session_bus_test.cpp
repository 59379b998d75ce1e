/*
 * Checks how a session bus address is taken apart into sockets, and that looking for an answer on
 * such sockets ends in time. The first test is a table of addresses; the second opens a real
 * listening socket in this process and never serves it.
 */
#include "app/linux/session_bus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace vistrel {
namespace {

TEST(SessionBus, AddressesNameTheirSockets) {
    struct Case {
        const char* address;
        // No value means the address names nothing; an empty list means it names a bus that is
        // left to Qt. One such part empties the whole list, as "unix:path=/a;autolaunch:" shows.
        std::optional<std::vector<BusSocket>> sockets;
    };
    const std::vector<Case> cases = {
        {"unix:path=/run/user/1000/bus", std::vector<BusSocket>{{"/run/user/1000/bus", false}}},
        {"unix:abstract=/tmp/dbus-X1,guid=0f", std::vector<BusSocket>{{"/tmp/dbus-X1", true}}},
        {"unix:guid=0f,path=/tmp/a%20b%2c", std::vector<BusSocket>{{"/tmp/a b,", false}}},
        {"unix:path=/a;unix:abstract=b", std::vector<BusSocket>{{"/a", false}, {"b", true}}},
        // Buses the program cannot look at by itself: left to Qt.
        {"tcp:host=127.0.0.1,port=4000", std::vector<BusSocket>{}},
        {"unix:path=/a;autolaunch:", std::vector<BusSocket>{}},
        {"unix:tmpdir=/tmp", std::vector<BusSocket>{}},
        {"", std::nullopt},
        {";", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = busSockets(c.address);
        ASSERT_EQ(got.has_value(), c.sockets.has_value()) << c.address;
        if (!got) {
            continue;
        }
        // Stops here on a difference, since the loop below indexes both lists.
        ASSERT_EQ(got->size(), c.sockets->size()) << c.address;
        for (std::size_t i = 0; i < got->size(); ++i) {
            EXPECT_EQ((*got)[i].name, (*c.sockets)[i].name) << c.address;
            EXPECT_EQ((*got)[i].abstract, (*c.sockets)[i].abstract) << c.address;
        }
    }
}

// A daemon that takes the connection but says nothing (stopped) does not answer, and the look
// ends at its deadline; nor does a socket nobody listens on.
TEST(SessionBus, ASilentDaemonDoesNotAnswer) {
    const std::string name = "vistrel-test-silent-" + std::to_string(::getpid());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // The byte at sun_path[0] stays zero, which marks an abstract name on Linux: no file is left
    // behind.
    std::memcpy(where.sun_path + 1, name.data(), name.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&where),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    // The kernel completes connections to a listening socket without accept().
    ASSERT_EQ(::listen(fd, 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(busAnswers({{name, true}}, std::chrono::milliseconds(300)));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the look really waited.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    ::close(fd);
    EXPECT_FALSE(
        busAnswers({{name, true}, {"/dev/null/none", false}}, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace vistrel
