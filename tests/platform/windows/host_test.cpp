/*
 * Checks the host functions against the state of the process that they read: its current directory
 * and its SystemDrive variable, with the Windows directory as the fallback. That state is shared
 * by the whole test program, so the fixture puts the directory back after each test and a scoped
 * object does the same for the variable. The last tests work on plain strings and change nothing.
 */
#include "platform/host.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace vistrel {
namespace {

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a buffer the call returns the size with the terminating null, and with one the
        // length without it. For "C:\" that is 4 and then 3, so the second resize trims the null.
        m_saved.resize(::GetCurrentDirectoryW(0, nullptr));
        m_saved.resize(::GetCurrentDirectoryW(static_cast<DWORD>(m_saved.size()), m_saved.data()));
    }
    void TearDown() override { ::SetCurrentDirectoryW(m_saved.c_str()); }

private:
    std::wstring m_saved;
};

TEST_F(WindowsHost, CurrentDirectoryKeepsTheSeparatorOfARootOnly) {
    const std::string root = host::systemDrive() + "\\";
    ASSERT_TRUE(::SetCurrentDirectoryW(std::wstring(root.begin(), root.end()).c_str()));
    EXPECT_EQ(host::currentDirectory(), root);

    test::ScratchDir dir;
    // Set with a trailing backslash, which must be gone from the answer; only a root such as "C:\"
    // keeps its own.
    ASSERT_TRUE(::SetCurrentDirectoryW((dir.path().wstring() + L"\\").c_str()));
    EXPECT_EQ(host::currentDirectory(), dir.utf8());
}

TEST_F(WindowsHost, PathSeparatorIsTheBackslash) {
    EXPECT_EQ(host::pathSeparator(), '\\');
}

// Puts %SystemDrive% to a value, or removes it, for the life of the object.
class SystemDriveVariable final {
public:
    explicit SystemDriveVariable(const wchar_t* value) {
        wchar_t saved[MAX_PATH] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"SystemDrive", saved, MAX_PATH);
        // Zero means that there is nothing to keep. m_saved then stays empty, and the destructor
        // removes the variable.
        if (length > 0 && length < MAX_PATH) {
            m_saved = std::wstring(saved, length);
        }
        ::SetEnvironmentVariableW(L"SystemDrive", value);
    }
    ~SystemDriveVariable() {
        ::SetEnvironmentVariableW(L"SystemDrive", m_saved ? m_saved->c_str() : nullptr);
    }
    SystemDriveVariable(const SystemDriveVariable&) = delete;
    SystemDriveVariable& operator=(const SystemDriveVariable&) = delete;

private:
    std::optional<std::wstring> m_saved;
};

TEST_F(WindowsHost, SystemDriveIsTheVariableOrElseTheDriveOfWindows) {
    const std::string drive = host::systemDrive();
    ASSERT_EQ(drive.size(), 2u);
    EXPECT_EQ(drive[1], ':');
    EXPECT_TRUE(::GetLogicalDrives() & (1u << (drive[0] - 'A'))) << drive;
    {
        SystemDriveVariable set(L"D:");
        EXPECT_EQ(host::systemDrive(), "D:");
    }
    {
        // Without the variable the answer has to come from the Windows directory: "C:\Windows"
        // gives "C:".
        SystemDriveVariable unset(nullptr);
        wchar_t windowsDir[MAX_PATH] = {};
        ASSERT_GE(::GetSystemWindowsDirectoryW(windowsDir, MAX_PATH), 2u);
        EXPECT_EQ(host::systemDrive(), std::string({static_cast<char>(windowsDir[0]), ':'}));
    }
    // Both scoped objects are gone by now, so the first answer must be back.
    EXPECT_EQ(host::systemDrive(), drive);
}

TEST(WindowsDrives, SameDriveIgnoresTheCaseOfLetters) {
    EXPECT_TRUE(host::sameDrive("C:", "c:"));
    EXPECT_TRUE(host::sameDrive("d:\\", "D:\\"));
    EXPECT_FALSE(host::sameDrive("c:", "d:"));
    // Only the case of letters is ignored; a trailing backslash still makes a difference.
    EXPECT_FALSE(host::sameDrive("c:", "c:\\"));
}

TEST(WindowsDrives, DrivePathIsTheDrivePartWithABackslash) {
    // The label is cut off and a backslash added where none is there: "D:\" stays as it is, while
    // a share gets one.
    EXPECT_EQ(host::drivePath("C: [Windows]"), "C:\\");
    EXPECT_EQ(host::drivePath("D:\\"), "D:\\");
    EXPECT_EQ(host::drivePath("\\\\server\\share"), "\\\\server\\share\\");
}

} // namespace
} // namespace vistrel
