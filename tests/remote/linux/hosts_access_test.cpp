#include "remote/hosts_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ios>

namespace vistrel {
namespace {

class HostsFileAccess : public testing::Test {
protected:
    std::string write(std::string_view text, mode_t mode) {
        const std::string path = m_dir.file("hosts");
        test::writeBytes(path, text);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }
    test::TempDir m_dir;
};

TEST_F(HostsFileAccess, PasswordThatOthersMayReadRefusesTheWholeFile) {
    constexpr std::string_view kText = "nas http://nas:9100/\n"
                                       "vps https://admin:s3cret@vps:9100/\n";
    for (mode_t mode : {0640, 0604, 0644}) {
        const std::string path = write(kText, mode);
        const HostsFile read = readHostsFile(path, false);
        EXPECT_TRUE(read.hosts.empty()) << std::oct << mode;
        ASSERT_EQ(read.messages.size(), 1U);
        EXPECT_NE(read.messages[0].find("chmod 600 \"" + path + "\""), std::string::npos)
            << read.messages[0];
        EXPECT_EQ(read.messages[0].find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(readHostsFile(write(kText, 0600), false).hosts.size(), 2U);
    EXPECT_EQ(readHostsFile(write(kText, 0400), false).hosts.size(), 2U);
    // Without a password the file may be anyone's to read.
    EXPECT_EQ(readHostsFile(write("nas http://nas:9100/\n", 0644), false).hosts.size(), 1U);
}

} // namespace
} // namespace vistrel
