/*
 * Checks where the user's configuration directory lies and how it is made. The table of cases
 * passes both environment values in as arguments, so it leaves the process's environment alone.
 * The later tests go through the real environment and disk: each points XDG_CONFIG_HOME into a
 * temporary directory and calls the function that creates what is missing. EnvVariable is declared
 * after the TempDir, so the variable is put back before the TempDir object is destroyed.
 */
#include "platform/config_home.h"

#include "support/case_name.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace vistrel {
namespace {

// A nullptr input stands for an unset variable; an empty directory is the answer expected when
// neither input is usable.
struct HomeCase : test::NamedCase {
    const char* xdgConfigHome;
    const char* home;
    const char* directory;
};

class UserConfigDirectoryOf : public testing::TestWithParam<HomeCase> {};

TEST_P(UserConfigDirectoryOf, IsTheXdgConfigHomeOrElseDotConfigInTheHome) {
    const HomeCase& c = GetParam();
    EXPECT_EQ(host::userConfigDirectoryOf(c.xdgConfigHome, c.home), c.directory);
}

INSTANTIATE_TEST_SUITE_P(
    , UserConfigDirectoryOf,
    testing::Values(HomeCase{"XdgConfigHome", "/cfg", "/home/kim", "/cfg/vistrel"},
                    HomeCase{"TrailingSeparators", "/cfg//", "/home/kim", "/cfg/vistrel"},
                    HomeCase{"Unset", nullptr, "/home/kim", "/home/kim/.config/vistrel"},
                    HomeCase{"Empty", "", "/home/kim/", "/home/kim/.config/vistrel"},
                    // Relative paths are invalid there and ignored.
                    HomeCase{"Relative", "cfg", "/home/kim", "/home/kim/.config/vistrel"},
                    HomeCase{"RootAsHome", nullptr, "/", "/.config/vistrel"},
                    HomeCase{"NeitherKnown", "cfg", nullptr, ""}),
    test::CaseName{});

// Sets an environment variable for the life of the object.
class EnvVariable final {
public:
    // Keeps the name's pointer, not a copy, so the name must outlive the object; the tests pass
    // literals.
    EnvVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before setenv, which may invalidate the pointer getenv gave.
            m_saved = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVariable() {
        // An empty optional means the variable was unset, which differs from set but empty.
        if (m_saved) {
            ::setenv(m_name, m_saved->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    EnvVariable(const EnvVariable&) = delete;
    EnvVariable& operator=(const EnvVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

TEST(UserConfigDirectory, IsMadeWithItsParentsForTheOwnerAloneAndThenFoundAgain) {
    test::TempDir dir;
    // Two levels that do not exist yet, so the call has to make the parents too.
    const std::string base = (dir.path() / "new" / "config").string();
    EnvVariable xdg("XDG_CONFIG_HOME", base);

    EXPECT_EQ(host::userConfigDirectory(), base + "/vistrel");
    for (const std::string& made : {base, base + "/vistrel"}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // The mask drops the file type bits and leaves the permissions, which must be exactly
        // 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(host::userConfigDirectory(), base + "/vistrel") << "a second start finds it";
}

TEST(UserConfigDirectory, AFileInItsPlaceIsAnErrorThatNamesIt) {
    test::TempDir dir;
    EnvVariable xdg("XDG_CONFIG_HOME", dir.path().string());
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // call.
    std::ofstream(dir.path() / "vistrel") << "not a directory";
    try {
        host::userConfigDirectory();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir.path() / "vistrel").string()), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace vistrel
