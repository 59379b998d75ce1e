/*
 * Checks how the presence of a sound output is decided, without needing sound hardware.
 * listsASoundCard is tried on card list texts, and soundOutputPresent on a temporary tree holding
 * a card list and real unix sockets in a runtime directory. A card or an answering server is
 * enough; once a PULSE_SERVER value is given, that value decides in place of the default sockets.
 */
#include "platform/linux/sound_output.h"

#include "support/case_name.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

struct CardsCase : test::NamedCase {
    const char* text;
    bool listed;
};

class ListsASoundCard : public testing::TestWithParam<CardsCase> {};

TEST_P(ListsASoundCard, OnlyWhereALineStartsWithACardNumber) {
    EXPECT_EQ(listsASoundCard(GetParam().text), GetParam().listed);
}

// The number may be padded, as in " 0 [PCH", or fill the column, as in "10 [Device". A
// continuation line also starts with blanks but goes on with text, so digits later in it, as in
// 0xf7f10000, do not count.
INSTANTIATE_TEST_SUITE_P(
    , ListsASoundCard,
    testing::Values(CardsCase{"OneCard",
                              " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                              "                      HDA Intel PCH at 0xf7f10000 irq 32\n",
                              true},
                    CardsCase{"SecondCardOnly",
                              "10 [Device        ]: USB-Audio - USB Audio Device\n", true},
                    CardsCase{"NoCards", "--- no soundcards ---\n", false},
                    CardsCase{"Empty", "", false},
                    CardsCase{"OnlyAContinuation", "                      at 0xf7f10000\n", false}),
    test::CaseName{});

// Starts each test with no card and no server, so whatever a test adds is the sole reason for a
// true result.
class SoundOutputPresent : public testing::Test {
protected:
    SoundOutputPresent() {
        std::filesystem::create_directories(m_dir.path() / "proc" / "asound");
        std::filesystem::create_directories(m_dir.path() / "run");
        m_places.procRoot = (m_dir.path() / "proc").string();
        m_places.runtimeDir = (m_dir.path() / "run").string();
        cards("--- no soundcards ---\n");
    }
    ~SoundOutputPresent() override {
        for (const int fd : m_listening) {
            ::close(fd);
        }
    }
    // A copy would close the same descriptors a second time.
    SoundOutputPresent(const SoundOutputPresent&) = delete;
    SoundOutputPresent& operator=(const SoundOutputPresent&) = delete;

    // Opening truncates the file, so each call replaces the list, and the temporary stream has
    // closed it before the next statement.
    void cards(const char* text) { std::ofstream(m_dir.path() / "proc/asound/cards") << text; }

    // A unix socket at `name` in the runtime directory, as a sound server makes it: listening,
    // or left behind by a server that crashed. Gives its path.
    std::string socketAt(const std::string& name, bool listening = true) {
        const std::filesystem::path path = m_dir.path() / "run" / name;
        std::filesystem::create_directories(path.parent_path());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, because strcpy also writes the terminating zero into sun_path.
        EXPECT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        // bind creates the socket file, and closing the descriptor does not remove it. That is how
        // a stale socket is made below: the file stays, but a connection to it is refused.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (listening) {
            EXPECT_EQ(::listen(fd, 4), 0);
            // Kept open until the fixture goes. The kernel completes connections to a listening
            // socket from its backlog, so nobody has to call accept.
            m_listening.push_back(fd);
        } else {
            ::close(fd);
        }
        return path.string();
    }

    test::TempDir m_dir;
    SoundPlaces m_places;
    std::vector<int> m_listening;
};

TEST_F(SoundOutputPresent, NoCardNoServerIsNoSound) {
    EXPECT_FALSE(soundOutputPresent(m_places));
    m_places.procRoot = (m_dir.path() / "no proc").string();
    EXPECT_FALSE(soundOutputPresent(m_places)) << "no /proc/asound at all (a container)";
}

TEST_F(SoundOutputPresent, ACardIsSound) {
    cards(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n");
    EXPECT_TRUE(soundOutputPresent(m_places));
}

TEST_F(SoundOutputPresent, ASoundServerThatAnswersIsSound) {
    socketAt("pulse/native");
    EXPECT_TRUE(soundOutputPresent(m_places)) << "PulseAudio, or PipeWire's pulse server";
    // The descriptor still listens, but without its file nobody can reach it, so the next check
    // sees PipeWire alone.
    std::filesystem::remove(m_dir.path() / "run/pulse/native");
    socketAt("pipewire-0");
    EXPECT_TRUE(soundOutputPresent(m_places)) << "PipeWire";
    std::filesystem::remove(m_dir.path() / "run/pipewire-0");
    EXPECT_FALSE(soundOutputPresent(m_places));
}

TEST_F(SoundOutputPresent, AStaleSocketOrAFileIsNoServer) {
    socketAt("pulse/native", false);
    EXPECT_FALSE(soundOutputPresent(m_places)) << "left by a server that crashed";
    std::filesystem::remove(m_dir.path() / "run/pulse/native");
    // The directory run/pulse is still there from socketAt, so a regular file can take the
    // socket's place.
    std::ofstream(m_dir.path() / "run/pulse/native") << "left over";
    EXPECT_FALSE(soundOutputPresent(m_places));
    m_places.runtimeDir.clear();
    EXPECT_FALSE(soundOutputPresent(m_places)) << "no runtime directory";
}

// PULSE_SERVER names the only server asked: its socket must answer; a network address counts.
TEST_F(SoundOutputPresent, TheServerThatPulseServerNames) {
    const std::string live = socketAt("live");
    const std::string stale = socketAt("stale", false);
    const std::string dead = (m_dir.path() / "run/none").string();
    // Since this one would answer, each false below also shows that the default socket was left
    // out.
    socketAt("pulse/native"); // not asked while PULSE_SERVER is set
    // The value is a list split at blanks, and one usable entry suffices: a dead socket followed
    // by a live one is true. A prefix in braces is skipped, and with nothing after it there is no
    // server. A bare path is treated like "unix:", and a bare host name like a network address.
    const struct {
        std::string server;
        bool present;
    } cases[] = {
        {"unix:" + live, true},
        {live, true},
        {"{0123abcd}unix:" + live, true},
        {"unix:" + dead, false},
        {"unix:" + stale, false},
        {stale, false},
        {"unix:" + dead + " unix:" + live, true},
        {"tcp:soundhost:4713", true},
        {"soundhost", true},
        {"unix:" + dead + " tcp:soundhost", true},
        {"{0123abcd}", false},
    };
    for (const auto& c : cases) {
        m_places.pulseServer = c.server;
        EXPECT_EQ(soundOutputPresent(m_places), c.present) << c.server;
    }
}

} // namespace
} // namespace vistrel
