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
#include <ostream>
#include <string>

namespace vistrel {
namespace {

struct CardsCase {
    const char* name;
    const char* text;
    bool listed;
};

void PrintTo(const CardsCase& c, std::ostream* os) {
    *os << c.name;
}

class ListsASoundCard : public testing::TestWithParam<CardsCase> {};

TEST_P(ListsASoundCard, OnlyWhereALineStartsWithACardNumber) {
    EXPECT_EQ(listsASoundCard(GetParam().text), GetParam().listed);
}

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

class SoundPlacesFixture : public testing::Test {
protected:
    SoundPlacesFixture() {
        std::filesystem::create_directories(m_dir.path() / "proc" / "asound");
        std::filesystem::create_directories(m_dir.path() / "run");
        m_places.procRoot = (m_dir.path() / "proc").string();
        m_places.runtimeDir = (m_dir.path() / "run").string();
        cards("--- no soundcards ---\n");
    }

    void cards(const char* text) { std::ofstream(m_dir.path() / "proc/asound/cards") << text; }

    // A listening unix socket at `name` in the runtime directory, as a sound server makes.
    void socketAt(const std::string& name) {
        const std::filesystem::path path = m_dir.path() / "run" / name;
        std::filesystem::create_directories(path.parent_path());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    test::TempDir m_dir;
    SoundPlaces m_places;
};

TEST_F(SoundPlacesFixture, NoCardNoServerIsNoSound) {
    EXPECT_FALSE(soundOutputPresent(m_places));
    m_places.procRoot = (m_dir.path() / "no proc").string();
    EXPECT_FALSE(soundOutputPresent(m_places)) << "no /proc/asound at all (a container)";
}

TEST_F(SoundPlacesFixture, ACardIsSound) {
    cards(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n");
    EXPECT_TRUE(soundOutputPresent(m_places));
}

TEST_F(SoundPlacesFixture, ASoundServersSocketOrAddressIsSound) {
    socketAt("pulse/native");
    EXPECT_TRUE(soundOutputPresent(m_places)) << "PulseAudio, or PipeWire's pulse server";
    std::filesystem::remove(m_dir.path() / "run/pulse/native");
    socketAt("pipewire-0");
    EXPECT_TRUE(soundOutputPresent(m_places)) << "PipeWire";
    std::filesystem::remove(m_dir.path() / "run/pipewire-0");
    EXPECT_FALSE(soundOutputPresent(m_places));
    m_places.pulseServer = "tcp:soundhost";
    EXPECT_TRUE(soundOutputPresent(m_places));
}

TEST_F(SoundPlacesFixture, AFileWhereTheSocketBelongsIsNoServer) {
    std::filesystem::create_directories(m_dir.path() / "run/pulse");
    std::ofstream(m_dir.path() / "run/pulse/native") << "left over";
    EXPECT_FALSE(soundOutputPresent(m_places));
    m_places.runtimeDir.clear();
    EXPECT_FALSE(soundOutputPresent(m_places)) << "no runtime directory";
}

} // namespace
} // namespace vistrel
