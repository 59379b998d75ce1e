#include "platform/backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace vistrel {
namespace {

bool canberraLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libcanberra.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(CanberraBeeper, TheSoundLibraryIsLoadedAtTheFirstAlertNotBefore) {
    ASSERT_FALSE(canberraLoaded()) << "nothing else in this test program loads it";
    const std::unique_ptr<Beeper> beeper = makeBeeper();
    EXPECT_FALSE(canberraLoaded()) << "made at start, the beeper loads nothing yet";

    // A network sound server that refuses, and no ALSA device either (so a machine with a
    // sound card stays quiet): the library is asked and finds nothing to play on.
    const ScopedEnv server("PULSE_SERVER", "tcp:127.0.0.1:1");
    const ScopedEnv noCard("ALSA_CONFIG_PATH", "/dev/null");
    beeper->beep();
    EXPECT_TRUE(canberraLoaded()) << "the first alert with a sound output loads it";
    beeper->beep(); // a second alert within the minute leaves the sound library be
}

} // namespace
} // namespace vistrel
