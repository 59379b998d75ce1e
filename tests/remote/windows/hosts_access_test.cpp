#include "platform/windows/wide_text.h"
#include "remote/hosts_file.h"
#include "remote/windows/access_list.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace vistrel {
namespace {

struct LocalDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using Descriptor = std::unique_ptr<void, LocalDeleter>;

// The account the tests run as, as SDDL names it.
std::string userSid() {
    HANDLE token = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    ::CloseHandle(token);
    LPWSTR text = nullptr;
    EXPECT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
    const Descriptor held(text);
    return windows::toUtf8(text);
}

// The descriptor that SDDL gives; "" for one with no access list at all (which Wine's reader of
// SDDL does not make of "D:NO_ACCESS_CONTROL").
Descriptor descriptorOf(const std::string& sddl) {
    if (sddl.empty()) {
        Descriptor open(::LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
        EXPECT_TRUE(::InitializeSecurityDescriptor(open.get(), SECURITY_DESCRIPTOR_REVISION));
        EXPECT_TRUE(::SetSecurityDescriptorDacl(open.get(), TRUE, nullptr, FALSE));
        return open;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        windows::toWide(sddl)->c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        << sddl;
    return Descriptor(descriptor);
}

std::string daclText(PSECURITY_DESCRIPTOR descriptor) {
    LPWSTR text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return "?";
    }
    const Descriptor held(text);
    return windows::toUtf8(text);
}

// The access list a file holds, as SDDL, read back as the program reads it.
std::string fileDacl(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(windows::toWide(path)->c_str(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                                &descriptor) != ERROR_SUCCESS) {
        return "?";
    }
    const Descriptor held(descriptor);
    return daclText(descriptor);
}

constexpr std::string_view kText = "nas http://nas:9100/\n"
                                   "vps https://admin:s3cret@vps:9100/\n";

// Each access list is set on a real hosts file and the file read as the program reads it. Wine
// does not keep an access list on a file: it makes one from the file's mode bits (the system
// and the owner, and Everyone where others may read), so that only the lists of that form can
// be made there; for the others the same decision is taken on the descriptor itself, and said.
TEST(HostsFileAccess, PasswordThatOthersMayReadRefusesTheWholeFile) {
    const std::string user = userSid();
    const std::string self = "(A;;FA;;;SY)(A;;FA;;;" + user + ")";
    struct Case {
        const char* what;
        std::string dacl;
        bool refused;
        const char* removed; // the entries of the file's own that the command takes away
    } const cases[] = {
        {"the owner and the system alone", "D:" + self, false, ""},
        {"the owner, the system and the administrators", "D:P" + self + "(A;;FA;;;BA)", false, ""},
        {"Everyone may read", "D:" + self + "(A;;0x1200a9;;;WD)", true, " /remove:g *S-1-1-0"},
        {"Users may read", "D:P" + self + "(A;;FR;;;BU)", true, " /remove:g *S-1-5-32-545"},
        {"Authenticated Users may read", "D:P" + self + "(A;;FR;;;AU)", true,
         " /remove:g *S-1-5-11"},
        {"another account and Users may read",
         "D:P" + self + "(A;;GA;;;S-1-5-21-7-8-9-1001)(A;;FR;;;BU)", true,
         " /remove:g *S-1-5-21-7-8-9-1001 *S-1-5-32-545"},
        {"no access list lets everyone in", "", true, ""},
        {"Users may read by inheritance", "D:AI" + self + "(A;ID;FR;;;BU)", true, ""},
        {"an entry for the files of a folder only", "D:P" + self + "(A;OICIIO;FR;;;WD)", false, ""},
        {"Guests are denied", "D:P(D;;FA;;;BG)" + self, false, ""},
    };
    test::TempDir dir;
    std::string faked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("hosts");
        test::writeBytes(path, kText);
        const Descriptor wanted = descriptorOf(c.dacl);
        ASSERT_TRUE(::SetFileSecurityW(windows::toWide(path)->c_str(), DACL_SECURITY_INFORMATION,
                                       wanted.get()));
        const std::string shown = "\"" + path + "\"";
        std::string command; // what the refusal says to run
        if (fileDacl(path) == daclText(wanted.get())) {
            const HostsFile read = readHostsFile(path, false);
            EXPECT_EQ(read.hosts.empty(), c.refused);
            ASSERT_EQ(read.messages.size(), c.refused ? 1U : 0U);
            if (c.refused) {
                const std::string& message = read.messages[0];
                EXPECT_NE(message.find("hosts file " + shown + " holds a password"),
                          std::string::npos)
                    << message;
                EXPECT_EQ(message.find("s3cret"), std::string::npos);
                const std::size_t start = message.find("(icacls ");
                ASSERT_NE(start, std::string::npos) << message;
                ASSERT_EQ(message.back(), ')');
                command = message.substr(start + 1, message.size() - start - 2);
            }
        } else {
            faked += std::string("; ") + c.what;
            PSID self = nullptr;
            ASSERT_TRUE(::ConvertStringSidToSidW(windows::toWide(user)->c_str(), &self));
            const Descriptor heldSelf(self);
            command = windows::commandToMakePrivate(wanted.get(), self, shown);
            EXPECT_EQ(command.empty(), !c.refused) << command;
        }
        if (c.refused) {
            const std::string head = "icacls " + shown + " /inheritance:r /grant:r \"";
            const std::string tail = std::string(":F\"") + c.removed;
            EXPECT_EQ(command.substr(0, head.size()), head) << command;
            EXPECT_GT(command.size(), head.size() + tail.size()) << command;
            EXPECT_EQ(command.substr(command.size() - std::min(command.size(), tail.size())), tail)
                << command;
        }
        // The user may always write his own file's access list, and the next case rewrites it.
        ASSERT_TRUE(::SetFileSecurityW(windows::toWide(path)->c_str(), DACL_SECURITY_INFORMATION,
                                       descriptorOf("D:" + self).get()));
    }
    if (!faked.empty()) {
        std::cout << "[   NOTE   ] not kept on a file here, so taken on the descriptor alone: "
                  << faked.substr(2) << '\n';
    }
    // Without a password the file may be anyone's to read.
    const std::string path = dir.file("open");
    test::writeBytes(path, "nas http://nas:9100/\n");
    ASSERT_TRUE(::SetFileSecurityW(windows::toWide(path)->c_str(), DACL_SECURITY_INFORMATION,
                                   descriptorOf("D:" + self + "(A;;0x1200a9;;;WD)").get()));
    EXPECT_EQ(readHostsFile(path, false).hosts.size(), 1U);
}

} // namespace
} // namespace vistrel
