// The settings file as Windows holds it: a save puts a whole new file in place, keeps what the
// old one had, and waits for another program's save rather than blend with it.
#include "settings/stored_file.h"

#include "settings/settings_error.h"
#include "settings/settings_file.h"
#include "support/case_name.h"
#include "support/error_of.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using namespace test; // the settings-file bytes and temporary directories
using testing::HasSubstr;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring wide(const std::string& path) {
    return fs::absolute(fs::path(path)).wstring();
}

HANDLE openWith(const std::string& path, DWORD access, DWORD share) {
    return ::CreateFileW(wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string readAll(HANDLE h) {
    std::string bytes(4096, '\0');
    ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    return bytes;
}

// Files in the directory beside the settings file and the lock file that saves share.
std::string strayFiles(const fs::path& dir) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "monitor.dat" && name != "monitor.dat.lock") {
            names += name + " ";
        }
    }
    return names;
}

// Holds the lock that every save of path takes, as another program's save would.
class HeldLock final {
public:
    explicit HeldLock(const std::string& path)
        : m_file(::CreateFileW((wide(path) + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                               kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        OVERLAPPED at{};
        m_held = m_file != INVALID_HANDLE_VALUE &&
                 ::LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return m_held; }
    void release() {
        if (m_held) {
            OVERLAPPED at{};
            ::UnlockFileEx(m_file, 0, 1, 0, &at);
            m_held = false;
        }
        if (m_file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_file);
            m_file = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE m_file;
    bool m_held = false;
};

void saveRecord(const std::string& path, int n, const std::string& text) {
    SettingsFile file;
    file.open(path);
    file.writeRecord(n, text);
    file.close();
}

TEST(WindowsStoredFile, SaveReplacesTheFileWholeAndKeepsItsAttributes) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    ASSERT_TRUE(::SetFileAttributesW(wide(dir.file()).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // A program that has the file open while the save runs.
    const HANDLE reader = openWith(dir.file(), GENERIC_READ, kShareAll);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    SettingsFile file;
    file.open(dir.file());
    file.writeRecord(2, "C:\\");
    file.writeRecord(6, " 42");
    file.close();

    // It goes on reading the old file, every byte of it: the save wrote a new one.
    EXPECT_EQ(readAll(reader), markedFile());
    ::CloseHandle(reader);
    const std::string after = readBytes(dir.file());
    ASSERT_EQ(after.size(), markedFile().size());
    for (const int kept : {1, 3, 16, 17, 18}) {
        EXPECT_EQ(recordOf(after, kept), recordOf(markedFile(), kept)) << kept;
    }
    EXPECT_EQ(recordOf(after, 2), record("C:\\"));
    EXPECT_EQ(recordOf(after, 6), record(" 42"));
    EXPECT_TRUE(::GetFileAttributesW(wide(dir.file()).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(strayFiles(dir.path()), "");
}

TEST(WindowsStoredFile, AFileWithASecondNameIsWrittenInPlace) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    if (!::CreateHardLinkW(wide(dir.file("other name")).c_str(), wide(dir.file()).c_str(),
                           nullptr)) {
        GTEST_SKIP() << "no hard links here";
    }
    saveRecord(dir.file(), 6, " 7");
    EXPECT_EQ(readBytes(dir.file("other name")), readBytes(dir.file()));
    EXPECT_EQ(recordOf(readBytes(dir.file("other name")), 6), record(" 7"));
}

// Another program opens the file between the load and the save, not letting it be deleted: the
// new file cannot take its place.
struct HeldOpenCase : test::NamedCase {
    DWORD share;
    bool saved; // false: the save fails and the file is as it was
};

class HeldOpenFile : public testing::TestWithParam<HeldOpenCase> {};

TEST_P(HeldOpenFile, TheSaveIsWrittenInPlaceOrNotAtAll) {
    const auto& c = GetParam();
    TempDir dir;
    const std::string before = markedFile() + std::string(4096, 'x');
    writeBytes(dir.file(), before);
    SettingsFile file;
    file.open(dir.file());
    file.writeRecord(6, " 7");
    file.writeRecord(16, " 8");
    const HANDLE other = openWith(dir.file(), GENERIC_READ, c.share);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const std::string error = errorOf([&] { file.close(); });
    ::CloseHandle(other);
    const std::string after = readBytes(dir.file());
    if (c.saved) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(recordOf(after, 6), record(" 7"));
        EXPECT_EQ(recordOf(after, 16), record(" 8"));
        EXPECT_EQ(after.substr(18 * 30), before.substr(18 * 30));
    } else {
        EXPECT_EQ(error, "Cannot save the settings file \"" + dir.file() +
                             "\": another program has the file open and does not share it; "
                             "the file is as it was");
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(strayFiles(dir.path()), "");
}

INSTANTIATE_TEST_SUITE_P(
    , HeldOpenFile,
    testing::Values(
        // As the C library opens a file: reading and writing shared, deleting not.
        HeldOpenCase{"ReadingAndWriting", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        HeldOpenCase{"ReadingOnly", FILE_SHARE_READ, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program's save holds the lock: this one waits for it, and then applies its patches to
// the file that save put in place, keeping the records it wrote.
TEST(WindowsStoredFile, ASaveWaitsForAnotherAndKeepsWhatItSaved) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    HeldLock lock(dir.file());
    ASSERT_TRUE(lock.held());

    std::atomic<bool> done{false};
    std::string error = "not run";
    std::thread save([&] {
        error = errorOf([&] { saveRecord(dir.file(), 16, " 5"); });
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done) << "the save did not wait for the lock";

    // The other save puts its new file in place, then lets go.
    std::string theirs = markedFile();
    theirs.replace(5 * 30, 30, record(" 99"));
    writeBytes(dir.file("theirs.new"), theirs);
    ASSERT_TRUE(::ReplaceFileW(wide(dir.file()).c_str(), wide(dir.file("theirs.new")).c_str(),
                               nullptr, 0, nullptr, nullptr))
        << ::GetLastError();
    EXPECT_FALSE(done);
    lock.release();
    save.join();

    EXPECT_EQ(error, "");
    const std::string after = readBytes(dir.file());
    EXPECT_EQ(recordOf(after, 6), record(" 99")) << "the other save's record was lost";
    EXPECT_EQ(recordOf(after, 16), record(" 5"));
    EXPECT_EQ(strayFiles(dir.path()), "");
}

// The lock goes with the program that holds it: a save waits as long as it is held, however
// long, and says so once.
TEST(WindowsStoredFile, ASaveWaitsAsLongAsTheLockIsHeldAndSaysSoOnce) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    std::atomic<int> notices{0};
    setSaveWaitNotice([&](const std::string&) { ++notices; });
    HeldLock lock(dir.file());
    ASSERT_TRUE(lock.held());
    std::atomic<bool> done{false};
    std::string error = "not run";
    std::thread save([&] {
        error = errorOf([&] { saveRecord(dir.file(), 16, " 5"); });
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(done) << "the save gave up waiting";
    EXPECT_EQ(notices, 1);
    lock.release();
    save.join();
    setSaveWaitNotice(nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(recordOf(readBytes(dir.file()), 16), record(" 5"));
}

// Two saves at once, again and again, one of records 16 and 17, the other of records 2 to 15,
// each through handles of its own, as two programs would: neither loses the other's records.
TEST(WindowsStoredFile, SavesAtTheSameMomentNeverBlend) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    constexpr int kRounds = 150;
    std::string rateErrors;
    std::string windowErrors;
    std::thread rates([&] {
        for (int k = 1; k <= kRounds; ++k) {
            rateErrors += errorOf([&] {
                SettingsFile file;
                file.open(dir.file());
                file.writeRecord(16, " " + std::to_string(k));
                file.writeRecord(17, " " + std::to_string(k));
                file.close();
            });
        }
    });
    std::thread window([&] {
        for (int k = 1; k <= kRounds; ++k) {
            windowErrors += errorOf([&] {
                SettingsFile file;
                file.open(dir.file());
                for (int n = 2; n <= 15; ++n) {
                    file.writeRecord(n, " " + std::to_string(k));
                }
                file.close();
            });
        }
    });
    rates.join();
    window.join();
    EXPECT_EQ(rateErrors, "");
    EXPECT_EQ(windowErrors, "");
    const std::string after = readBytes(dir.file());
    const std::string last = record(" " + std::to_string(kRounds));
    for (int n = 2; n <= 17; ++n) {
        EXPECT_EQ(recordOf(after, n), last) << "record " << n;
    }
    EXPECT_EQ(recordOf(after, 18), record("not ours"));
    EXPECT_EQ(strayFiles(dir.path()), "");
}

} // namespace
} // namespace vistrel
