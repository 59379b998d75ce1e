// The settings file as Linux holds it: what is refused, what a save keeps, and that a save is
// whole and never blends with another program's.
#include "settings/settings_error.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "support/case_name.h"
#include "support/child_process.h"
#include "support/error_of.h"
#include "support/held_settings.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::errorOf;
using test::inChild;
using test::markedFile;
using test::readBytes;
using test::record;
using test::recordOf;
using test::TempDir;
using test::writeBytes;
using testing::HasSubstr;

// The lambdas below capture nothing, so they convert to the plain function pointer held here.
struct RefusedCase : test::NamedCase {
    // Makes dir/monitor.dat; gives "" or the reason to skip.
    std::string (*make)(const fs::path& dir);
    // The whole rest of the message after the path, since the test compares for equality.
    const char* cause;
};

class RefusedFile : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, IsRefusedNamingItAndNothingIsWritten) {
    const auto& c = GetParam();
    TempDir dir;
    // Some objects need rights or a path length that the machine may not offer; the case is then
    // skipped rather than failed.
    if (const std::string skip = c.make(dir.path()); !skip.empty()) {
        GTEST_SKIP() << skip;
    }
    // Lists names at all depths, so a file created in "elsewhere", where some of the links lead,
    // is noticed as well as one beside monitor.dat. It compares names only, not contents.
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            names.insert(entry.path().string());
        }
        return names;
    };
    const auto before = listing();
    test::HeldSettings window;
    // recoverSettings is the strictest call to try here: for a regular file that does not load it
    // keeps a copy under another name, so a refusal has to come before that step.
    EXPECT_EQ(errorOf([&] { recoverSettings(dir.file(), "/", window); }),
              "Cannot open the settings file \"" + dir.file() + "\": " + c.cause);
    // Nothing created or removed, beside it or where a link leads.
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    , RefusedFile,
    testing::Values(
        RefusedCase{"NamedPipe",
                    [](const fs::path& d) {
                        return std::string(
                            mkfifo((d / "monitor.dat").c_str(), 0600) == 0 ? "" : "no mkfifo");
                    },
                    "it is a named pipe, not a regular file"},
        RefusedCase{"LinkToADevice",
                    [](const fs::path& d) {
                        // The link itself is followed, and it is the kind of its target that leads
                        // to the refusal. Links to regular files are accepted, as a later test
                        // shows.
                        fs::create_symlink("/dev/null", d / "monitor.dat");
                        return std::string();
                    },
                    "it is a device, not a regular file"},
        RefusedCase{"Socket",
                    [](const fs::path& d) {
                        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        const std::string path = (d / "monitor.dat").string();
                        // sun_path is a small fixed array. Requiring the path to be shorter than
                        // it leaves at least one zero byte from the initialisation as the end
                        // mark, which string::copy does not write itself.
                        if (s < 0 || path.size() >= sizeof address.sun_path) {
                            return std::string("no socket");
                        }
                        path.copy(address.sun_path, path.size());
                        const bool bound =
                            bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                        // Closing the descriptor does not remove the name that bind made, so the
                        // socket stays in the directory for the test to find.
                        close(s);
                        return bound ? std::string() : std::string("cannot bind a socket");
                    },
                    "it is a socket, not a regular file"},
        RefusedCase{"DanglingLink",
                    [](const fs::path& d) {
                        // The directory exists and only the target is absent, so opening with
                        // O_CREAT through the link would succeed in making target.dat. The listing
                        // would then show it.
                        fs::create_directory(d / "elsewhere");
                        fs::create_symlink(d / "elsewhere" / "target.dat", d / "monitor.dat");
                        return std::string();
                    },
                    "it is a symbolic link to a file that does not exist"},
        RefusedCase{"AnotherUsersLink",
                    [](const fs::path& d) {
                        if (geteuid() != 0) {
                            return std::string("only root can give a link to another user");
                        }
                        fs::create_directory(d / "elsewhere");
                        writeBytes((d / "elsewhere" / "victim").string(), "a text file\n");
                        fs::create_symlink(d / "elsewhere" / "victim", d / "monitor.dat");
                        // lchown changes the owner of the link itself; chown would follow it and
                        // change the victim file instead.
                        return lchown((d / "monitor.dat").c_str(), 65534, 65534) == 0
                                   ? std::string()
                                   : std::string("lchown failed");
                    },
                    "it is a symbolic link that belongs to another user (uid 65534), not "
                    "followed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinuxStoredFile, AnotherUsersLinkLeavesItsTargetAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    TempDir dir;
    const std::string victim = dir.file("victim.txt");
    // Records are 30 bytes long, so these 600 bytes span 20 of them. A save that went through the
    // link would write records 2 to 15 inside this text and the final comparison would show it.
    writeBytes(victim, std::string(600, 't'));
    fs::create_symlink(victim, dir.file());
    ASSERT_EQ(lchown(dir.file().c_str(), 65534, 65534), 0);
    test::HeldSettings window;
    EXPECT_THAT(errorOf([&] { loadSettings(dir.file(), "/", window); }), HasSubstr("another user"));
    // The save is tried on its own as well, because it must refuse the link without relying on an
    // earlier load having done so.
    EXPECT_THAT(errorOf([&] { saveSettings(dir.file(), "/", window); }), HasSubstr("another user"));
    EXPECT_EQ(readBytes(victim), std::string(600, 't'));
}

TEST(LinuxStoredFile, SaveKeepsTheOtherRecordsTheModeAndTheUsersLink) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string real = (dir.path() / "real" / "settings.dat").string();
    writeBytes(real, markedFile());
    chmod(real.c_str(), 0640);
    // A relative target is resolved from the directory of the link, not from the working directory
    // of the test.
    fs::create_symlink("real/settings.dat", dir.file());

    test::HeldSettings window;
    // Index 0 is a filler in both lists: drives[1] goes to record 2 and thresholds[1] to record 6,
    // as the checks below show.
    window.drives = {"", "/home", "/", "/", "/"};
    window.thresholds = {0, 42, 1, 1, 1};
    window.height = 6045;
    window.width = 5790;
    saveSettings(dir.file(), "/", window);

    // A rename onto the name of the link would turn it into a regular file. The new file has to
    // replace the target, in the target's directory.
    EXPECT_TRUE(fs::is_symlink(dir.file()));
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, and keeps the permission,
    // set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const std::string after = readBytes(real);
    ASSERT_EQ(after.size(), markedFile().size());
    // These records lie outside the span 2 to 15 that saveSettings writes, so they must come
    // through byte for byte.
    for (const int kept : {1, 16, 17, 18}) {
        EXPECT_EQ(recordOf(after, kept), recordOf(markedFile(), kept)) << kept;
    }
    EXPECT_EQ(recordOf(after, 2), record("/home"));
    // Numbers are stored with a leading blank where a minus sign would stand.
    EXPECT_EQ(recordOf(after, 6), record(" 42"));
    // Nothing left behind in either directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "real"), fs::directory_iterator()),
              1);
}

// A new file made by root belongs to root. Unless the save hands it back, the user would lose a
// file that was theirs, so owner, group and mode are all checked.
TEST(LinuxStoredFile, SaveKeepsTheOwnerOfAnotherUsersFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can save a file that belongs to another user";
    }
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    ASSERT_EQ(chown(dir.file().c_str(), 65534, 65534), 0);
    chmod(dir.file().c_str(), 0604);
    test::HeldSettings window;
    loadSettings(dir.file(), "/", window);
    saveSettings(dir.file(), "/", window);
    struct stat st {};
    ASSERT_EQ(stat(dir.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// The copy a reset keeps of a file that does not load is as private as the file was: other
// users read its former bytes no more than they could read the file.
TEST(LinuxStoredFile, TheKeptCopyHasTheFilesMode) {
    for (const mode_t mode : {0600u, 0640u}) {
        TempDir dir;
        writeBytes(dir.file(), "a text file, not settings\n");
        ASSERT_EQ(chmod(dir.file().c_str(), mode), 0);
        const mode_t mask = umask(0); // nothing narrows what the copy is given
        test::HeldSettings window;
        const std::string copy = recoverSettings(dir.file(), "/", window);
        // The mask belongs to the whole process, and a failing ASSERT leaves the test at once, so
        // it is put back before the first check.
        umask(mask);
        ASSERT_EQ(copy, dir.file("monitor.dat.bad"));
        struct stat st {};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode)
            << std::oct << "0" << (st.st_mode & 07777) << " for a file of 0" << mode;
    }
}

// A rename would give only one of the two names the new contents and leave the other on the old
// file. The save must therefore keep the same file and write into it.
TEST(LinuxStoredFile, AFileWithASecondNameIsWrittenInPlace) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    fs::create_hard_link(dir.file(), dir.file("other name"));
    SettingsFile file;
    file.open(dir.file());
    file.writeRecord(6, " 7");
    file.close();
    EXPECT_EQ(readBytes(dir.file("other name")), readBytes(dir.file()));
    EXPECT_EQ(recordOf(readBytes(dir.file("other name")), 6), record(" 7"));
}

// Writes beyond `limit` bytes of any file fail (EFBIG) in the child that saves.
std::string saveWithFileSizeLimit(const std::string& path, rlim_t limit) {
    // The limit and the ignored signal hold for the whole process, and an ordinary user cannot
    // raise a lowered hard limit again. The child takes both with it when it ends.
    return inChild([&]() -> std::string {
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the save can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is on the position in a file, not on the amount written: bytes below it can
        // still be overwritten in a file that is already longer.
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        test::HeldSettings window;
        window.drives = {"", "/a", "/b", "/c", "/d"};
        window.height = 1;
        window.width = 1;
        return errorOf([&] { saveSettings(path, "/", window); });
    });
}

TEST(LinuxStoredFile, WhereNoNewFileCanBeMadeTheSaveWritesInPlace) {
    TempDir dir;
    // The tail makes the file longer than the limit, so a full copy must fail, while records 2 to
    // 15 take bytes 30 to 449 and stay below 1000.
    const std::string before = markedFile() + std::string(4096, 'x');
    writeBytes(dir.file(), before);
    // The new file cannot be written whole; the span of records 2 to 15 fits the old one.
    EXPECT_EQ(saveWithFileSizeLimit(dir.file(), 1000), "");
    const std::string after = readBytes(dir.file());
    ASSERT_EQ(after.size(), before.size());
    // Record n starts at byte (n - 1) * 30, so record 2 is at 30, and everything from byte 450 on
    // belongs to record 16 or later.
    EXPECT_EQ(after.substr(30, 30), record("/a"));
    EXPECT_EQ(after.substr(15 * 30), before.substr(15 * 30));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Byte 100 falls inside record 4, which takes bytes 90 to 119. The write in place can thus change
// the start of the span before it fails, and the save has to put the former bytes back. Those lie
// below the limit, so that can still be done.
TEST(LinuxStoredFile, ASaveThatFailsHalfWayLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string before = markedFile() + std::string(4096, 'x');
    writeBytes(dir.file(), before);
    // Neither a new file nor the write in place gets past byte 100.
    const std::string result = saveWithFileSizeLimit(dir.file(), 100);
    EXPECT_THAT(result, HasSubstr("Cannot save the settings file \"" + dir.file() + "\": "));
    EXPECT_THAT(result, HasSubstr("the file is as it was"));
    EXPECT_EQ(readBytes(dir.file()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(LinuxStoredFile, AFailedFirstSaveLeavesNoFileAndSaysSo) {
    TempDir dir;
    // The file the open makes takes neither a new file nor the write in place past byte 100.
    const std::string result = saveWithFileSizeLimit(dir.file(), 100);
    EXPECT_THAT(result, HasSubstr("Cannot save the settings file \"" + dir.file() + "\": "));
    EXPECT_THAT(result, HasSubstr("; no file was made"));
    // There was no file before, so the wording for a restored file would be wrong here.
    EXPECT_THAT(result, testing::Not(HasSubstr("as it was")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

// The file stops being a regular file between the load and the save: the save writes nothing
// there or beside it, and says what took its place.
struct ReplacedCase : test::NamedCase {
    // Returns nothing because ASSERT_EQ, used in one of the lambdas, can only stand in a function
    // that returns void.
    std::function<void(const std::string& path)> replace;
    const char* cause;
};

class ReplacedFile : public testing::TestWithParam<ReplacedCase> {};

// The swap happens after open has accepted a regular file, so a check made at open is not enough:
// close, which does the saving, must look at the path again.
TEST_P(ReplacedFile, TheSaveRefusesWhatTookItsPlace) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    SettingsFile file;
    file.open(dir.file());
    // Without a changed record close might have nothing to save, and the refusal would not be put
    // to the test.
    file.writeRecord(2, "/a");
    fs::remove(dir.file());
    GetParam().replace(dir.file());
    const std::string error = errorOf([&] { file.close(); });
    EXPECT_THAT(error, HasSubstr("Cannot save the settings file \"" + dir.file() + "\": "));
    EXPECT_THAT(error, HasSubstr(GetParam().cause));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // symlink_status looks at the name itself without following a link. A save that had renamed
    // its new file over the replacement would leave a regular file here.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir.file())));
}

// The symbolic link is refused although links found at open are followed, because it was not there
// when the file was opened. "Is a directory" is the system's own error text.
INSTANTIATE_TEST_SUITE_P(
    , ReplacedFile,
    testing::Values(
        ReplacedCase{"NamedPipe",
                     [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                     "it is a named pipe"},
        ReplacedCase{"Directory", [](const std::string& path) { fs::create_directory(path); },
                     "Is a directory"},
        ReplacedCase{"SymbolicLink",
                     [](const std::string& path) { fs::create_symlink("/dev/null", path); },
                     "a symbolic link has taken its place"}),
    [](const auto& info) { return std::string(info.param.name); });

// Killed saves leave their new files behind; a save removes those that no live save holds (each
// save locks its new file), and nothing that is not one of them.
TEST(LinuxStoredFile, ASaveRemovesTheNewFilesOfKilledSavesOnly) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    // A new file is named after the settings file with a dot in front and six characters behind.
    // The first name fits and is unlocked, the second fits but is locked below, the third has
    // seven characters, and the fourth belongs to another file.
    for (const char* name : {".monitor.dat.Ab3dE9", ".monitor.dat.live01", ".monitor.dat.toolong",
                             ".other.dat.Ab3dE9"}) {
        writeBytes(dir.file(name), "x");
    }
    const int live = ::open(dir.file(".monitor.dat.live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // A flock lock belongs to the open file description, so it also holds against a second open in
    // this same process. A lock made with fcntl would not, and the save below would not be stopped
    // by it.
    ASSERT_EQ(::flock(live, LOCK_EX), 0); // a save that runs right now
    test::HeldSettings window;
    window.drives = {"", "/a", "/b", "/c", "/d"};
    saveSettings(dir.file(), "/", window);
    ::close(live);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"monitor.dat", ".monitor.dat.live01",
                                           ".monitor.dat.toolong", ".other.dat.Ab3dE9"}));
}

// The new file takes the old one's extended attributes, its access control list among them.
TEST(LinuxStoredFile, ASaveKeepsExtendedAttributes) {
    TempDir dir;
    writeBytes(dir.file(), markedFile());
    // Not every file system takes user attributes; without them there is nothing to keep.
    if (::setxattr(dir.file().c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    test::HeldSettings window;
    window.drives = {"", "/a", "/b", "/c", "/d"};
    saveSettings(dir.file(), "/", window);
    // getxattr adds no end mark. The zeroed array is longer than the four bytes of the value, so
    // the string below ends in the right place.
    char value[8] = {};
    EXPECT_EQ(::getxattr(dir.file().c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
    // Shows that the save really wrote, since an untouched file would keep its attribute too.
    EXPECT_EQ(recordOf(readBytes(dir.file()), 2), record("/a"));
}

// Two programs, one closing its Sample Rates window (records 16 and 17), the other its main
// window (records 2 to 15), again and again at the same moment; a third reads the file. Every
// read sees one whole save of each, and neither loses the other's records.
TEST(LinuxStoredFile, SavesOfTwoProgramsNeverBlend) {
    TempDir dir;
    test::HeldSettings start;
    recoverSettings(dir.file(), "/", start);
    // Gives the file values that already agree with each other, because the reader may load it
    // before either writer has finished a round.
    start.thresholds = {0, 0, 0, 0, 0};
    start.height = 0;
    start.width = 0;
    saveSettings(dir.file(), "/", start);
    SettingsFile rates0;
    rates0.open(dir.file());
    rates0.writeRecord(16, " 0");
    rates0.writeRecord(17, " 0");
    rates0.close();
    constexpr int kRounds = 400;
    const auto rates = [&] {
        return inChild([&]() -> std::string {
            for (int k = 1; k <= kRounds; ++k) {
                SettingsFile file;
                file.open(dir.file());
                // Both records hold the same k, which loads as k in memoryMs and k * 1000 in
                // diskMs. Round 7 gives 7 and 7000, so the reader can tell a mix of two rounds
                // from the pair alone.
                file.writeRecord(16, " " + std::to_string(k));
                file.writeRecord(17, " " + std::to_string(k));
                file.close();
            }
            return "";
        });
    };
    const auto window = [&] {
        return inChild([&]() -> std::string {
            for (int k = 1; k <= kRounds; ++k) {
                test::HeldSettings w;
                w.drives = {"", "/", "/", "/", "/"};
                // The same k goes in all the numbers of this save, so thresholds from round 7 next
                // to a height from round 8 are seen as a blend. Floats hold whole numbers of this
                // size exactly.
                w.thresholds = {0, k, k, k, k};
                w.height = static_cast<float>(k);
                w.width = static_cast<float>(k);
                saveSettings(dir.file(), "/", w);
            }
            return "";
        });
    };
    // The reader is forked before the second thread starts, so it begins as a copy of a process in
    // which this test has not yet started a thread.
    const pid_t reader = fork();
    if (reader == 0) {
        int blends = 0;
        for (int i = 0; i < 2000; ++i) {
            test::HeldSettings got;
            try {
                loadSettings(dir.file(), "/", got);
            } catch (const SettingsError&) {
                // A file that does not load counts as well: at no moment may a reader meet a
                // half-written one.
                ++blends;
                continue;
            }
            if (got.thresholds[1] != got.thresholds[4] ||
                static_cast<float>(got.thresholds[1]) != got.height ||
                got.memoryMs != got.diskMs / 1000) {
                ++blends;
            }
        }
        // _exit skips the destructors and exit handlers copied from the parent, so the child
        // neither touches the shared directory nor goes on with the test run.
        _exit(blends == 0 ? 0 : 1);
    }
    std::string first;
    std::string second;
    std::thread other([&] { second = window(); });
    first = rates();
    // Only after the join may second be read, as the other thread writes it.
    other.join();
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a read saw a blended file";
    test::HeldSettings last;
    loadSettings(dir.file(), "/", last);
    // A writer that saved an old copy of the other's records would put them back to an earlier
    // round. Both sets must end at the last one, 400.
    EXPECT_EQ(last.thresholds[2], kRounds);
    EXPECT_EQ(last.height, static_cast<float>(kRounds));
    EXPECT_EQ(last.memoryMs, kRounds);
    EXPECT_EQ(last.diskMs, kRounds * 1000);
}

// Paths and texts in messages are byte for byte as they are, escaped where they would not show.
TEST(LinuxStoredFile, MessagesNameThePathByteForByte) {
    TempDir dir;
    // The explicit length counts the bytes l, 0xfc, blank, quote, q, quote and 0x01. The byte 0xfc
    // is not valid UTF-8 here and 0x01 is a control byte, so both are escaped, while the quotes
    // stay as they are.
    const std::string odd = dir.file(std::string("l\xfc \"q\"\x01", 7));
    std::filesystem::create_directory(odd);
    const std::string path = odd + "/monitor.dat";
    SettingsFile file;
    EXPECT_EQ(errorOf([&] { file.open(odd); }), "Cannot open the settings file \"" +
                                                    dir.path().string() +
                                                    "/l\\xfc \"q\"\\x01\": it is a directory");
    file.open(path);
    // Records are numbered from 1, so 0 is out of range whatever the file holds.
    EXPECT_THAT(errorOf([&] { file.readRecord(0); }),
                HasSubstr("/l\\xfc \"q\"\\x01/monitor.dat\": there is no record"));
}

} // namespace
} // namespace vistrel
