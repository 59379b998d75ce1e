/*
 * Drives SettingsFile through open, readRecord, writeRecord and close on real files and compares
 * the bytes on disk. A record is a fixed 30-byte slot, numbered from 1: a two-byte little-endian
 * length, then up to 28 bytes of text, so record n starts at byte (n - 1) * 30. Writes stay with
 * the open object until close puts them into the file, which is why the tests close before they
 * compare the saved bytes. The byte-level cases are tables of file contents; the other tests cover
 * when a file is created, kept, left unchanged or refused.
 */
#include "settings/settings_file.h"

#include "settings/settings_error.h"
#include "support/case_name.h"
#include "support/child_process.h"
#include "support/error_of.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace vistrel {
namespace {

using test::errorOf;
using test::readBytes;
using test::record;
using test::TempDir;
using test::writeBytes;
using testing::HasSubstr;

// Thirty of these make a record of empty text, since its length field is then 0.
std::string zeros(std::size_t count) {
    return std::string(count, '\0');
}

TEST(SettingsFile, OpenCreatesAMissingFileUntilTheCloseAndNeverTruncates) {
    TempDir dir;
    const std::string path = dir.file();
    SettingsFile file;
    file.close(); // not open: no error
    file.open(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Reading past the end gives an empty text, not an error; the file holds no bytes yet.
    EXPECT_EQ(file.readRecord(1), "");
    EXPECT_EQ(file.readRecord(17), "");
    file.close();
    file.close();
    // Nothing was saved into it: no empty file stays where there was none.
    EXPECT_FALSE(std::filesystem::exists(path));
    file.open(path);
    file.writeRecord(2, "/");
    file.close();
    // Record 2 starts at byte 30, so the slot of record 1 is filled with zeros.
    EXPECT_EQ(readBytes(path), zeros(30) + record("/"));
    writeBytes(path, "");
    file.open(path);
    file.close();
    EXPECT_TRUE(std::filesystem::exists(path)); // an empty file of the user's stays

    // 38 bytes, so the tail is no whole record: opening and closing without a write must neither
    // pad nor cut it.
    const std::string kept = record("x") + "odd tail";
    writeBytes(path, kept);
    file.open(path);
    file.close();
    EXPECT_EQ(readBytes(path), kept);
}

// before and after are the bytes of the whole file, so a case also shows what happens around the
// record.
struct WriteCase : test::NamedCase {
    std::string before;
    int record;
    std::string text;
    std::string after;
};

class SettingsFileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(SettingsFileWrite, WritesTheWholeRecordInPlaceAndReadsItBack) {
    const auto& c = GetParam();
    TempDir dir;
    writeBytes(dir.file(), c.before);
    SettingsFile file;
    file.open(dir.file());
    file.writeRecord(c.record, c.text);
    EXPECT_EQ(file.readRecord(c.record), c.text);
    file.close();
    EXPECT_EQ(readBytes(dir.file()), c.after);
}

// The longest text a record takes: 10 digits and 18 letters, length 0x1c.
const std::string kTwentyEight = "0123456789abcdefghijklmnopqr";

// The length fields are built with an explicit size because a plain literal would end at its zero
// byte. ShortLastRecordCompleted starts with 34 bytes and ends with 60: the cut slot is replaced
// in full.
INSTANTIATE_TEST_SUITE_P(
    , SettingsFileWrite,
    testing::Values(WriteCase{"IntoAnEmptyFileBehindZeroedRecords", "", 3, "ab",
                              zeros(60) + std::string("\x02\x00", 2) + "ab" + zeros(26)},
                    WriteCase{"TwentyEightBytesFillTheRecord", "", 1, kTwentyEight,
                              std::string("\x1c\x00", 2) + kTwentyEight},
                    WriteCase{"EmptyText", record("old"), 1, "", zeros(30)},
                    WriteCase{"NeighboursUntouched",
                              std::string(30, 'A') + record("old text") + std::string(30, 'C'), 2,
                              "z", std::string(30, 'A') + record("z") + std::string(30, 'C')},
                    WriteCase{"ShortLastRecordCompleted",
                              record("one") + std::string("\x05\x00", 2) + "ab", 2, "q",
                              record("one") + record("q")}),
    test::CaseName{});

struct ReadCase : test::NamedCase {
    std::string bytes;
    int record;
    std::optional<std::string> text; // none: a SettingsError whose message holds fault
    const char* fault = "";
};

class SettingsFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsFileRead, ReadsTheLengthAndTheTextOnly) {
    const auto& c = GetParam();
    TempDir dir;
    writeBytes(dir.file(), c.bytes);
    SettingsFile file;
    file.open(dir.file());
    if (c.text) {
        EXPECT_EQ(file.readRecord(c.record), *c.text);
    } else {
        const std::string message = errorOf([&] { file.readRecord(c.record); });
        EXPECT_THAT(message, HasSubstr(dir.file()));
        EXPECT_THAT(message, HasSubstr("record " + std::to_string(c.record)));
        EXPECT_THAT(message, HasSubstr(c.fault));
    }
}

// A slot with fewer than two length bytes counts as past the end, but once the length is there the
// text must be complete: 5 announced and 2 present is an error. Bytes 00 01 mean 256, which shows
// that the high byte counts; 29 is the first length over the 28 that fit.
INSTANTIATE_TEST_SUITE_P(
    , SettingsFileRead,
    testing::Values(
        ReadCase{"PastTheEnd", record("one"), 2, ""},
        ReadCase{"LengthFieldCutShortIsPastTheEnd", record("one") + "\x01", 2, ""},
        ReadCase{"LittleEndianLength", std::string("\x03\x00xyz", 5), 1, "xyz"},
        ReadCase{"RestIgnored", std::string("\x02\x00hi-rest-is-not-text", 22), 1, "hi"},
        ReadCase{"TextUpToTheEndOfTheFile", std::string("\x05\x00hello", 7), 1, "hello"},
        ReadCase{"LengthOf29", std::string("\x1d\x00", 2) + std::string(28, 'x'), 1, std::nullopt,
                 "29"},
        ReadCase{"LengthInTheHighByte", std::string("\x00\x01", 2) + zeros(28), 1, std::nullopt,
                 "256"},
        ReadCase{"TextCutShort", record("one") + std::string("\x05\x00", 2) + "ab", 2, std::nullopt,
                 "cuts its text short (2 of 5 bytes)"}),
    test::CaseName{});

TEST(SettingsFile, TooLongATextWritesNothing) {
    TempDir dir;
    const std::string before = record("two") + record("three");
    writeBytes(dir.file(), before);
    SettingsFile file;
    file.open(dir.file());
    // 29 bytes, one over the limit; the close that follows must not save a partly written record.
    const std::string message = errorOf([&] { file.writeRecord(1, kTwentyEight + "s"); });
    file.close();
    EXPECT_THAT(message, HasSubstr("record 1 of the settings file \"" + dir.file() + "\""));
    EXPECT_THAT(message, HasSubstr("29 bytes"));
    EXPECT_EQ(readBytes(dir.file()), before);
}

TEST(SettingsFile, ErrorsNameThePathTheRecordAndTheCause) {
    TempDir dir;
    const std::string missing = dir.file("no such directory/monitor.dat");
    SettingsFile file;
    EXPECT_EQ(errorOf([&] { file.open(missing); }),
              "Cannot open the settings file \"" + missing + "\": " + std::strerror(ENOENT));
    // The failed open leaves the object not open, yet it can be opened again below.
    EXPECT_THAT(errorOf([&] { file.readRecord(2); }), HasSubstr("not open"));

    file.open(dir.file());
    EXPECT_THAT(errorOf([&] { file.readRecord(0); }), HasSubstr("record 0"));

    const std::string folder = dir.file("monitor-folder");
    std::filesystem::create_directory(folder);
    // dir.file() is still open here; the error must name the folder just asked for.
    EXPECT_EQ(errorOf([&] { file.open(folder); }),
              "Cannot open the settings file \"" + folder + "\": it is a directory");
}

TEST(SettingsFile, WritesReachTheFileTogetherAtTheClose) {
    TempDir dir;
    const std::string before = record("one") + record("two");
    writeBytes(dir.file(), before);
    SettingsFile file;
    file.open(dir.file());
    file.writeRecord(2, "new");
    file.writeRecord(4, "four");
    EXPECT_EQ(file.readRecord(2), "new"); // this opening reads its own writes
    EXPECT_EQ(readBytes(dir.file()), before);
    file.close();
    // Record 4 starts at byte 90 and the file had 60, so the slot of record 3 is filled with
    // zeros.
    EXPECT_EQ(readBytes(dir.file()), record("one") + record("new") + zeros(30) + record("four"));

    // Dropped unsaved when the file is not closed (an error on the way out).
    {
        SettingsFile dropped;
        dropped.open(dir.file());
        dropped.writeRecord(1, "lost");
    }
    EXPECT_EQ(readBytes(dir.file()).substr(0, 30), record("one"));
}

TEST(SettingsFile, AFileThatCannotBeWrittenIsReadAndRefusesWrites) {
    TempDir dir;
    const std::string path = dir.file();
    const std::string bytes = record("kept") + record(" 123456789");
    writeBytes(path, bytes);
    // The body reports by its returned string, empty when everything holds.
    VISTREL_EXPECT_HOLDS(test::runWithoutWriteAccess(dir.path(), [&]() -> std::string {
        SettingsFile file;
        file.open(path);
        if (!file.isReadOnly() || file.readRecord(2) != " 123456789") {
            return "the file was not opened for reading alone, or its record 2 is wrong";
        }
        // The refusal comes at the write itself, not at the close.
        const std::string message = errorOf([&] { file.writeRecord(1, "new"); });
        const std::string expected = "Cannot write record 1 of the settings file \"" + path +
                                     "\": the file can only be read (" + std::strerror(EACCES) +
                                     ")";
        if (message != expected) {
            return "write error: " + message;
        }
        file.close();
        const std::string missing = dir.file("other.dat");
        // Opening a missing file creates it, which needs write access to the directory.
        const std::string openError = errorOf([&] { file.open(missing); });
        if (openError.find(std::strerror(EACCES)) == std::string::npos) {
            return "creating a file in a read-only directory: " + openError;
        }
        return readBytes(path) == bytes ? "" : "the file changed";
    }));
}

} // namespace
} // namespace vistrel
