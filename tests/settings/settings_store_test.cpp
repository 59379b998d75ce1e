/*
 * Runs the load, save, recovery and sample-rate functions on real files, with FakeWindow as the
 * window. Records 2 to 17 hold four drives, four thresholds, height, width, four beep boxes, the
 * memory interval and the disk interval, in that order; record 1 and those from 18 on must survive
 * untouched. Expected files are byte strings built with record, defaultRecords and withRecord.
 * FakeWindow logs the record number of each setter that succeeds, which shows how far a load got,
 * and a getter can be made to throw to break off a save.
 */
#include "settings/settings_store.h"

#include "settings/settings_error.h"
#include "support/case_name.h"
#include "support/child_process.h"
#include "support/error_of.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <exception>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::defaultRecords;
using test::errorOf;
using test::readBytes;
using test::record;
using test::recordOf;
using test::TempDir;
using test::withRecord;
using test::writeBytes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// The window's controls as far as the settings see them: a drive list that takes only the
// drives it lists (by the text's drive part), beep boxes that take 0 to 2, and getters that can
// be made to fail at one record.
class FakeWindow final : public SettingsTarget {
public:
    std::set<std::string> knownDrives{"/", "/home", "/media/usb"};
    std::array<std::string, 5> drives{}; // by row 1..4
    std::array<std::int64_t, 5> thresholds{};
    float height = 0;
    float width = 0;
    std::array<std::int16_t, 5> beepBoxes{};
    std::int32_t memoryMs = 0;
    std::int32_t diskMs = 0;
    std::vector<int> applied; // the records applied, in order
    int failingRecord = 0;    // the getter of this record throws

    // Only the part before the first blank is looked up, so "/media/usb [USB]" is found as
    // "/media/usb"; without a blank the whole text is the drive. An unknown drive throws before
    // anything is stored or logged, so applied lists successes only.
    void selectDrive(int row, const std::string& text) override {
        if (!knownDrives.contains(text.substr(0, text.find(' ')))) {
            throw std::invalid_argument("no drive \"" + text + "\" in the list");
        }
        drives[row] = text;
        // Rows count from 1, so rows 1 to 4 are records 2 to 5; the other setters use the same
        // scheme with their own offset.
        applied.push_back(1 + row);
    }
    void setThreshold(int row, std::int64_t bytes) override {
        thresholds[row] = bytes;
        applied.push_back(5 + row);
    }
    void setWindowHeight(float twips) override {
        height = twips;
        applied.push_back(10);
    }
    void setWindowWidth(float twips) override {
        width = twips;
        applied.push_back(11);
    }
    // Refuses a value that fits 16 bits but not the control, so a load can fail in the setter
    // after the text was converted without error.
    void setBeepBox(int row, std::int16_t value) override {
        if (value < 0 || value > 2) {
            throw std::out_of_range("a beep box takes 0, 1 or 2");
        }
        beepBoxes[row] = value;
        applied.push_back(11 + row);
    }
    void setMemoryInterval(std::int32_t ms) override {
        memoryMs = ms;
        applied.push_back(16);
    }
    void setDiskInterval(std::int32_t ms) override {
        diskMs = ms;
        applied.push_back(17);
    }

    // The comma operator runs failAt first, so a failing record throws before its value is read.
    std::string driveText(int row) const override { return failAt(1 + row), drives[row]; }
    std::int64_t threshold(int row) const override { return failAt(5 + row), thresholds[row]; }
    float windowHeight() const override { return failAt(10), height; }
    float windowWidth() const override { return failAt(11), width; }
    std::int16_t beepBox(int row) const override { return failAt(11 + row), beepBoxes[row]; }
    std::int32_t memoryInterval() const override { return failAt(16), memoryMs; }
    std::int32_t diskInterval() const override { return failAt(17), diskMs; }

private:
    // The default failingRecord of 0 matches no getter, as they pass 2 to 17.
    void failAt(int record) const {
        if (record == failingRecord) {
            throw std::runtime_error("the control is gone");
        }
    }
};

// Both ends are included: 2 and 17 give 16 numbers. A last below first gives an empty list instead
// of a negative size.
std::vector<int> recordsFromTo(int first, int last) {
    std::vector<int> numbers(static_cast<std::size_t>(std::max(0, last - first + 1)));
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

// Needs a window that took exactly one load: applied must be 2 to 17 once each and in order, so a
// window used before would fail here.
void expectDefaults(const FakeWindow& window, const std::string& drive) {
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(window.drives[row], drive);
        EXPECT_EQ(window.thresholds[row], 1);
        EXPECT_EQ(window.beepBoxes[row], 0);
    }
    // Exact comparison works because these whole numbers have an exact float form.
    EXPECT_EQ(window.height, 6045.0f);
    EXPECT_EQ(window.width, 5790.0f);
    EXPECT_EQ(window.memoryMs, 500);
    EXPECT_EQ(window.diskMs, 3000);
    EXPECT_EQ(window.applied, recordsFromTo(2, 17));
}

TEST(Settings, FirstStartLoadsTheDefaultsAndWritesThem) {
    TempDir dir;
    const std::string path = dir.file();
    FakeWindow window;
    loadSettings(path, "/", window);
    expectDefaults(window, "/");
    // 510 bytes: record 1 is not a setting and is only zero filler, followed by the 16 default
    // records.
    EXPECT_EQ(readBytes(path), std::string(30, '\0') + defaultRecords("/"));
}

// A file that ends early (deleted while the program ran, then saved by the main window alone)
// keeps what it holds; the records past its end take their defaults and are written.
TEST(Settings, RecordsPastTheEndTakeTheirDefaults) {
    TempDir dir;
    const std::string path = dir.file();
    std::string stored = std::string(30, '\0') + defaultRecords("/");
    stored = withRecord(stored, 6, record(" 123456789"));
    stored = withRecord(stored, 11, record(" 7005"));
    // 450 bytes are 15 records. stored itself has the defaults in records 16 and 17, so the file
    // must equal it again after the load.
    writeBytes(path, stored.substr(0, 450)); // records 16 and 17 missing
    FakeWindow window;
    loadSettings(path, "/", window);
    EXPECT_EQ(window.thresholds[1], 123456789);
    EXPECT_EQ(window.width, 7005.0f);
    EXPECT_EQ(window.memoryMs, 500);
    EXPECT_EQ(window.diskMs, 3000);
    EXPECT_EQ(readBytes(path), stored);

    // A file that can only be read is loaded and left as it is.
    writeBytes(path, stored.substr(0, 450));
    VISTREL_EXPECT_HOLDS(test::runWithoutWriteAccess(dir.path(), [&]() -> std::string {
        FakeWindow readOnly;
        loadSettings(path, "/", readOnly);
        // The missing records still take their defaults in the window, although nothing can be
        // added to the file.
        return readOnly.diskMs == 3000 && readBytes(path).size() == 450 ? "" : "not loaded as is";
    }));
}

TEST(Settings, OneBadRecordResetsRecordsTwoToSeventeenAndNoOthers) {
    TempDir dir;
    const std::string path = dir.file();
    // Records 1 and 18 lie on either side of the settings and show whether the reset goes beyond
    // its range.
    std::string stored = record("reserved") + defaultRecords("C:") + record("later");
    stored = withRecord(stored, 6, record(" 123456789"));
    stored = withRecord(stored, 12, record(" 1"));
    stored = withRecord(stored, 16, record(" 750"));
    stored = withRecord(stored, 5, record("D:")); // a drive no longer present
    writeBytes(path, stored);
    FakeWindow window;
    window.knownDrives = {"C:"};
    // The default drive "/" is not in this window's list either, yet record 5 is the one that
    // fails: records that are present do not fall back on the default.
    EXPECT_THAT(errorOf([&] { loadSettings(path, "/", window); }), HasSubstr("record 5"));

    // A fresh window, because the failed load has already logged records 2 to 4 in the first one.
    FakeWindow restarted;
    restarted.knownDrives = {"C:"};
    recoverSettings(path, "C:", restarted);
    // The good values in records 6, 12 and 16 are gone too: the reset replaces the whole range,
    // not just the bad record.
    EXPECT_EQ(readBytes(path), record("reserved") + defaultRecords("C:") + record("later"));
    expectDefaults(restarted, "C:");
}

TEST(Settings, AFailingRecordLeavesTheLaterOnesUnread) {
    TempDir dir;
    std::string stored = std::string(30, '\0') + defaultRecords("/");
    stored = withRecord(stored, 3, record("/mnt/gone"));
    // A second fault, a length of 29, right behind the first. The error must name record 3, which
    // shows that the load stopped there.
    stored = withRecord(stored, 4, std::string("\x1d\x00", 2) + std::string(28, 'x'));
    writeBytes(dir.file(), stored);
    FakeWindow window;
    try {
        loadSettings(dir.file(), "/", window);
        FAIL() << "the load took a drive that is not in the list";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot load record 3 of the settings file \"" +
                                                 dir.file() +
                                                 "\": no drive \"/mnt/gone\" in the list");
        // The original exception travels nested in the SettingsError, so a caller can still get at
        // its type.
        EXPECT_THROW(std::rethrow_if_nested(error), std::invalid_argument);
    }
    EXPECT_THAT(window.applied, ElementsAre(2));
}

// field chooses the branch of the test: set, the load must succeed and give expected; null, it
// must fail with fault in the message. A double holds the expected values exactly, 5e12 included.
struct LoadCase : test::NamedCase {
    int record;
    std::string bytes;
    double (*field)(const FakeWindow&) = nullptr; // what the record sets, when it loads
    double expected = 0;
    const char* fault = ""; // in the message, when it fails
};

class LoadRecord : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadRecord, AppliesTheRecordOrFailsNamingIt) {
    const auto& c = GetParam();
    TempDir dir;
    // The other records keep valid defaults, so the outcome depends on this one record.
    writeBytes(dir.file(),
               withRecord(std::string(30, '\0') + defaultRecords("/"), c.record, c.bytes));
    FakeWindow window;
    const std::string message = errorOf([&] { loadSettings(dir.file(), "/", window); });
    if (c.field != nullptr) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(c.field(window), c.expected);
        EXPECT_EQ(window.applied, recordsFromTo(2, 17));
    } else {
        EXPECT_THAT(message, HasSubstr("record " + std::to_string(c.record) +
                                       " of the settings file \"" + dir.file() + "\""));
        EXPECT_THAT(message, HasSubstr(c.fault));
        // Records before the bad one stay applied, since a failed load does not undo them; the bad
        // one itself must not be logged. For record 14 that leaves 2 to 13.
        EXPECT_EQ(window.applied, recordsFromTo(2, c.record - 1));
    }
}

// Readers for LoadCase::field; they bring the different field types to double so that one table
// can compare them.
double diskMs(const FakeWindow& w) {
    return w.diskMs;
}
double firstBeepBox(const FakeWindow& w) {
    return static_cast<double>(w.beepBoxes[1]);
}
double firstThreshold(const FakeWindow& w) {
    return static_cast<double>(w.thresholds[1]);
}
double height(const FakeWindow& w) {
    return w.height;
}

// Disk intervals are stored in seconds and applied in milliseconds: " 0.5" gives 500, and 2147484
// fits 32 bits as seconds but not as 2147484000 ms. Text without a number counts as 0 for a
// threshold, while a number out of range is an error. The limits are checked in turn: 1E+39 is too
// large for a float, 1E+38 fits one but exceeds 1000000 twips, and a beep box of 3 passes the
// 16-bit check and is refused by the window.
INSTANTIATE_TEST_SUITE_P(
    , LoadRecord,
    testing::Values(
        LoadCase{"DiskIntervalInSeconds", 17, record(" 3"), diskMs, 3000},
        LoadCase{"DiskIntervalOfHalfASecond", 17, record(" 0.5"), diskMs, 500},
        LoadCase{"BeepBoxTicked", 12, record(" 1"), firstBeepBox, 1},
        LoadCase{"BeepBoxOfAHalfStaysClear", 12, record(" 0.5"), firstBeepBox, 0},
        LoadCase{"ThresholdOfLettersIsZero", 6, record("abc"), firstThreshold, 0},
        LoadCase{"ThresholdBeyondTheSliderDesignRange", 6, record(" 123456789"), firstThreshold,
                 123456789},
        LoadCase{"FiveTerabyteThreshold", 6, record(" 5000000000000"), firstThreshold, 5e12},
        LoadCase{"FractionalHeight", 10, record(" 6045.5"), height, 6045.5},
        LoadCase{"EmptyDrive", 5, record(""), nullptr, 0, "no drive \"\""},
        LoadCase{"ThresholdBeyond64Bits", 9, record("1e400"), nullptr, 0,
                 "its text \"1e400\" is outside the range of a 64-bit integer"},
        LoadCase{"HeightBeyondASingle", 10, record("1E+39"), nullptr, 0,
                 "its text \"1E+39\" is outside the range of a single-precision number"},
        LoadCase{"HeightAtTheLimit", 10, record(" 1000000"), height, 1.0e6},
        LoadCase{"HeightBeyondTheLimit", 10, record(" 1000001"), nullptr, 0,
                 "its text \" 1000001\" is no window height (0 to 1000000 twips)"},
        LoadCase{"HugeHeightQuotedAsStored", 10, record(" 1E+38"), nullptr, 0,
                 "its text \" 1E+38\" is no window height"},
        LoadCase{"LengthOf29", 11, std::string("\x1d\x00", 2) + std::string(28, ' '), nullptr, 0,
                 "29 bytes"},
        LoadCase{"BeepBoxBeyond16Bits", 13, record(" 40000"), nullptr, 0,
                 "its text \" 40000\" is outside the range of a 16-bit integer"},
        LoadCase{"BeepBoxTheControlRefuses", 14, record(" 3"), nullptr, 0, "0, 1 or 2"},
        LoadCase{"MemoryIntervalBeyond32Bits", 16, record(" 2147483648"), nullptr, 0, "32-bit"},
        LoadCase{"DiskIntervalBeyond32BitMilliseconds", 17, record(" 2147484"), nullptr, 0,
                 "32-bit"}),
    test::CaseName{});

// A window whose every stored setting differs from the defaults.
FakeWindow changedWindow() {
    // Index 0 of the arrays is unused. memoryMs and diskMs stay 0, so a save that put the window's
    // rates over those in the file would be noticed.
    FakeWindow window;
    window.drives = {"", "/home", "/", "/media/usb [USB]", "/home"};
    window.thresholds = {0, 123456789, 5'000'000'000'000, 0, 42};
    window.height = 6315.0f;
    window.width = 5805.0f;
    window.beepBoxes = {0, 1, 0, 2, 1};
    return window;
}

TEST(Settings, SaveWritesRecordsTwoToFifteenForTheNextLoad) {
    TempDir dir;
    std::string before = record("reserved") + defaultRecords("/") + record("later");
    // Rates that differ both from the defaults and from the window's 0, to show that the save
    // leaves them alone.
    before = withRecord(before, 16, record(" 750"));
    before = withRecord(before, 17, record(" 10"));
    writeBytes(dir.file(), before);
    saveSettings(dir.file(), "/", changedWindow());

    const std::string after = readBytes(dir.file());
    ASSERT_EQ(after.size(), before.size());
    for (const int untouched : {1, 16, 17, 18}) {
        EXPECT_EQ(recordOf(after, untouched), recordOf(before, untouched)) << untouched;
    }
    // Numbers are stored with a leading blank, and a whole float such as 6315.0f without a
    // fraction.
    EXPECT_EQ(recordOf(after, 6), record(" 123456789"));
    EXPECT_EQ(recordOf(after, 7), record(" 5000000000000"));
    EXPECT_EQ(recordOf(after, 10), record(" 6315"));

    FakeWindow next;
    loadSettings(dir.file(), "/", next);
    const FakeWindow saved = changedWindow();
    // The unused index 0 is compared as well; it matches because no setter touches it.
    EXPECT_EQ(next.drives, saved.drives);
    EXPECT_EQ(next.thresholds, saved.thresholds);
    EXPECT_EQ(next.height, saved.height);
    EXPECT_EQ(next.width, saved.width);
    EXPECT_EQ(next.beepBoxes, saved.beepBoxes);
    EXPECT_EQ(next.memoryMs, 750);
    // Record 17 says 10 seconds; record 16 is in milliseconds and needs no conversion.
    EXPECT_EQ(next.diskMs, 10000);
}

TEST(Settings, SaveOfAFileWithoutRatesWritesTheRatesThatRun) {
    TempDir dir;
    // Deleted while the program ran (nothing), or cut short after record 16.
    for (const std::string& before :
         {std::string(), (record("reserved") + defaultRecords("/")).substr(0, 16 * 30)}) {
        writeBytes(dir.file(), before);
        FakeWindow window = changedWindow();
        // Unlike the defaults 500 and 3000, so the checks can tell a rate taken from the window
        // from a default.
        window.memoryMs = 250;
        window.diskMs = 1500;
        saveSettings(dir.file(), "/", window);
        const std::string after = readBytes(dir.file());
        ASSERT_EQ(after.size(), 17u * 30);
        // A rate still in the file wins over the running one: the cut file keeps its 500, the
        // empty one gets 250. Record 17 is missing in both and becomes 1500 ms, stored as 1.5
        // seconds.
        EXPECT_EQ(recordOf(after, 16), before.empty() ? record(" 250") : record(" 500"));
        EXPECT_EQ(recordOf(after, 17), record(" 1.5"));
    }
}

TEST(Settings, SampleRatesGoThroughRecordsSixteenAndSeventeen) {
    TempDir dir;
    const std::string before = record("reserved") + defaultRecords("/") + record("later");
    writeBytes(dir.file(), before);
    // The rates come back as the stored text, leading blank included, with the disk rate in
    // seconds.
    EXPECT_EQ(loadSampleRates(dir.file()).memory, " 500");
    // Both arguments are milliseconds; the disk rate is divided by 1000 on its way into the file,
    // so 10000 becomes " 10".
    saveSampleRates(dir.file(), 25, 10000);
    EXPECT_EQ(loadSampleRates(dir.file()).memory, " 25");
    EXPECT_EQ(loadSampleRates(dir.file()).disk, " 10");
    // One millisecond must come out as plain decimal digits, " 0.001", and not be rounded to 0.
    saveSampleRates(dir.file(), 0, 1);
    const std::string after = readBytes(dir.file());
    EXPECT_EQ(recordOf(after, 17), record(" 0.001"));
    // The first 450 bytes, records 1 to 15, belong to the other settings and must not change.
    EXPECT_EQ(after.substr(0, 15 * 30), before.substr(0, 15 * 30));
    EXPECT_EQ(recordOf(after, 18), record("later"));
    writeBytes(dir.file(), "");
    EXPECT_EQ(loadSampleRates(dir.file()).disk, " 3"); // past the end: the default
}

class SaveFailure : public testing::TestWithParam<int> {};

// A getter that throws in the middle of a save must leave no half-new file: the bytes on disk stay
// the old ones, whichever values had been taken from the window before.
TEST_P(SaveFailure, LeavesTheFileAsItWas) {
    const int failing = GetParam();
    TempDir dir;
    const std::string old = std::string(30, '\0') + defaultRecords("/");
    writeBytes(dir.file(), old);
    FakeWindow window = changedWindow();
    window.failingRecord = failing;
    EXPECT_EQ(errorOf([&] { saveSettings(dir.file(), "/", window); }),
              "Cannot save record " + std::to_string(failing) + " of the settings file \"" +
                  dir.file() + "\": the control is gone");
    EXPECT_EQ(readBytes(dir.file()), old);
}

// One record of each kind that a save takes from the window, with both ends of the range, 2 and
// 15.
INSTANTIATE_TEST_SUITE_P(, SaveFailure, testing::Values(2, 6, 10, 11, 15),
                         [](const auto& info) { return "AtRecord" + std::to_string(info.param); });

// What the close writes, the next start loads: one limit for both, whatever size the window
// manager gave the window.
struct SizeCase : test::NamedCase {
    float twips;
};

class WindowSize : public testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, TheSavedSizeLoadsBack) {
    TempDir dir;
    FakeWindow window = changedWindow();
    window.height = GetParam().twips;
    window.width = GetParam().twips;
    saveSettings(dir.file(), "/", window);
    FakeWindow next;
    loadSettings(dir.file(), "/", next);
    // The save cuts a size down to 1000000 twips, the most a load accepts: 1000005 comes back as
    // 1000000. Without that, the program would write a file that its next start refuses.
    const float expected = std::min(GetParam().twips, 1.0e6f);
    EXPECT_EQ(next.height, expected);
    EXPECT_EQ(next.width, expected);
}

// 999999 also needs all six digits to survive the way through text, and 3.0e38 is still a finite
// float far above the limit.
INSTANTIATE_TEST_SUITE_P(, WindowSize,
                         testing::Values(SizeCase{"Zero", 0.0f}, SizeCase{"Design", 6045.0f},
                                         SizeCase{"BelowTheLimit", 999999.0f},
                                         SizeCase{"AtTheLimit", 1.0e6f},
                                         SizeCase{"AboveTheLimit", 1000005.0f},
                                         SizeCase{"NearTheLargestFloat", 3.0e38f}),
                         test::CaseName{});

// Before the defaults go over a file that does not load, its bytes are kept beside it; a
// second reset of the same bytes keeps no second copy, one of other bytes another.
TEST(Settings, TheRecoveryKeepsTheReplacedBytes) {
    TempDir dir;
    // 626 bytes, more than the 510 that records 1 to 17 take, so the copy must hold the whole file
    // and not just the records.
    const std::string bad = "a text file, not settings\n" + std::string(600, '.');
    writeBytes(dir.file(), bad);
    FakeWindow window;
    // The return value is the path of the copy, for the caller to report.
    EXPECT_EQ(recoverSettings(dir.file(), "/", window), dir.file("monitor.dat.bad"));
    EXPECT_EQ(readBytes(dir.file("monitor.dat.bad")), bad);
    EXPECT_EQ(readBytes(dir.file()).substr(30, 480), defaultRecords("/"));

    // The same bytes again: the existing copy is found and its name returned, with no new file
    // name used.
    writeBytes(dir.file(), bad);
    EXPECT_EQ(recoverSettings(dir.file(), "/", window), dir.file("monitor.dat.bad"));
    writeBytes(dir.file(), "other bytes");
    EXPECT_EQ(recoverSettings(dir.file(), "/", window), dir.file("monitor.dat.bad.2"));
    EXPECT_EQ(readBytes(dir.file("monitor.dat.bad.2")), "other bytes");
    // The size of the first copy, other bytes: not that copy.
    std::string sameSize = bad;
    // Only the last byte differs, so a comparison by size would take this for the first copy and
    // lose these bytes.
    sameSize.back() = '!';
    writeBytes(dir.file(), sameSize);
    EXPECT_EQ(recoverSettings(dir.file(), "/", window), dir.file("monitor.dat.bad.3"));
    EXPECT_EQ(readBytes(dir.file("monitor.dat.bad.3")), sameSize);
    EXPECT_EQ(readBytes(dir.file("monitor.dat.bad")), bad);
    writeBytes(dir.file(), "");
    // An empty file has nothing worth keeping, so no copy is made and the path is empty.
    EXPECT_EQ(recoverSettings(dir.file(), "/", window), "");
}

struct DriveTextCase : test::NamedCase {
    std::string selection;
    std::string stored;
};

class StoredDriveText : public testing::TestWithParam<DriveTextCase> {};

// A text over 28 bytes loses its label first; if the drive part alone is still too long, or empty,
// the default drive is stored. Cutting at 28 bytes could leave the name of a different drive.
TEST_P(StoredDriveText, NeverCutsADriveTextIntoAnotherDrive) {
    const auto& c = GetParam();
    TempDir dir;
    FakeWindow window = changedWindow();
    window.drives[1] = c.selection;
    saveSettings(dir.file(), "/", window);
    // Row 1 is stored in record 2.
    EXPECT_EQ(recordOf(readBytes(dir.file()), 2), record(c.stored));
}

// Starts with a blank, so it splits off from a drive put before it; used alone, it leaves an empty
// drive part. It is longer than a record by itself.
const std::string kLongLabel = " [a label of the drive far too long]";

// The second text is exactly 28 bytes and is kept whole. "/media/" with 22 letters is 29, one too
// many even without its label, so "/" is stored.
INSTANTIATE_TEST_SUITE_P(
    , StoredDriveText,
    testing::Values(DriveTextCase{"FitsWhole", "/media/usb [USB]", "/media/usb [USB]"},
                    DriveTextCase{"TwentyEightBytes", "/media/usb [a 28-byte label]",
                                  "/media/usb [a 28-byte label]"},
                    DriveTextCase{"LabelDropped", "/media/usb" + kLongLabel, "/media/usb"},
                    DriveTextCase{"DrivePartTooLong", "/media/" + std::string(22, 'd') + kLongLabel,
                                  "/"},
                    DriveTextCase{"NoBlank", std::string(40, 'd'), "/"},
                    DriveTextCase{"NoDrivePart", kLongLabel, "/"}),
    test::CaseName{});

TEST(Settings, AFileThatCannotBeWrittenLoadsAndFailsToSave) {
    TempDir dir;
    const std::string path = dir.file();
    const std::string stored =
        withRecord(std::string(30, '\0') + defaultRecords("/"), 6, record(" 123456789"));
    writeBytes(path, stored);
    VISTREL_EXPECT_HOLDS(test::runWithoutWriteAccess(dir.path(), [&]() -> std::string {
        FakeWindow window;
        loadSettings(path, "/", window);
        if (window.thresholds[1] != 123456789) {
            return "the threshold did not load";
        }
        const std::string saveError = errorOf([&] { saveSettings(path, "/", window); });
        // Comparing the position with 0 demands that the message starts this way; a text found
        // further on, or not at all, fails too. Record 2 is the first one a save writes.
        if (saveError.find("Cannot write record 2 of the settings file \"" + path +
                           "\": the file can only be read") != 0) {
            return "save: " + saveError;
        }
        // The recovery must report the refused write as well, rather than return as if the
        // defaults were in the file.
        const std::string recoveryError = errorOf([&] { recoverSettings(path, "/", window); });
        if (recoveryError.find("Cannot write record 2") != 0) {
            return "recovery: " + recoveryError;
        }
        return readBytes(path) == stored ? "" : "the file changed";
    }));
}

} // namespace
} // namespace vistrel
