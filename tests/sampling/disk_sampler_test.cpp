#include "sampling/disk_sampler.h"

#include "sampling/digit_grouping.h"
#include "support/case_name.h"
#include "support/fake_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// 64 sectors of 512 bytes per cluster, 16,384 clusters, 4,096 free.
constexpr DiskFigures kHalfGiB{536'870'912, 134'217'728, 134'217'728};
// 536,870,912 - 134,217,728 = 402,653,184. Used and free differ here, so showing one for the other
// would be noticed.
constexpr std::int64_t kHalfGiBUsed = 402'653'184;
// A 4 TB disk in 4 KiB units, half full: every figure is far above 2^32.
constexpr DiskFigures kFourTB{4'000'787'030'016, 2'000'393'515'008, 2'000'393'515'008};
// Half of the total, so used and free are equal on this disk; it tests size and exactness, not
// which of the two is shown.
constexpr std::int64_t kFourTBUsed = 2'000'393'515'008;

using Rows = std::array<RowInput, kDriveRowCount>;

// Four equal rows for tests that look at the first one only.
Rows rowsOn(std::string_view drive, std::int64_t threshold, int beepBox) {
    return {RowInput{drive, threshold, beepBox}, RowInput{drive, threshold, beepBox},
            RowInput{drive, threshold, beepBox}, RowInput{drive, threshold, beepBox}};
}

void expectUnavailable(const RowUpdate& row) {
    EXPECT_FALSE(row.figures.has_value());
    EXPECT_EQ(row.barValue, 0);
    EXPECT_FALSE(row.barMax.has_value()) << "the bar keeps its range";
    EXPECT_FALSE(row.slider.has_value()) << "the threshold keeps its range";
    EXPECT_EQ(row.usedText, "n/a");
    EXPECT_EQ(row.totalText, "n/a");
    EXPECT_EQ(row.colour, FigureColour::Black);
    EXPECT_FALSE(row.alarm);
    EXPECT_FALSE(row.beep);
}

class DiskSampling : public testing::Test {
protected:
    void SetUp() override {
        disks.drives["/"] = kHalfGiB;
        // The sampler adds the separator it was built with, so the row "/home" is looked up as
        // "/home/", while "/" stays as it is.
        disks.drives["/home/"] = kFourTB;
    }

    test::FakeDisk disks;
    DiskSampler sampler{disks, '/', ","};
};

TEST_F(DiskSampling, RefreshShowsWhatATickShowsAndTheTotalWithoutBeeping) {
    Rows rows = {RowInput{"/ [System]", 0, 1}, RowInput{"/", kHalfGiBUsed, 1},
                 RowInput{"/home", 0, 2}, RowInput{"/", kHalfGiBUsed - 1, 0}};
    RowUpdates refreshed = sampler.refresh(rows);
    const RowUpdate& row = refreshed[0];
    EXPECT_TRUE(row.figures.has_value());
    EXPECT_EQ(row.barMax, 536'870'912);
    EXPECT_EQ(row.barValue, kHalfGiBUsed) << "the bytes in use, not the free ones";
    EXPECT_EQ(row.slider, (SliderRange{536'870'912, 5'368'709, 26'843'545, 53'687'091}))
        << "1 % and 5 % steps, a tick mark every tenth";
    EXPECT_EQ(row.usedText, "402,653,184");
    EXPECT_EQ(row.totalText, "536,870,912");
    EXPECT_EQ(row.colour, FigureColour::Red);
    EXPECT_EQ(refreshed[1].colour, FigureColour::Black) << "threshold equal to the used bytes";
    EXPECT_EQ(refreshed[2].barValue, kFourTBUsed);
    EXPECT_EQ(refreshed[3].colour, FigureColour::Red);
    for (const RowUpdate& r : refreshed) {
        EXPECT_FALSE(r.beep) << "only the disk sample beeps";
        EXPECT_FALSE(r.alarmStarted);
    }

    // The tick that follows shows the same figures, beeps, and leaves the total alone.
    RowUpdates ticked = sampler.tick(rows);
    EXPECT_EQ(ticked[0].barValue, row.barValue);
    EXPECT_EQ(ticked[0].usedText, row.usedText);
    EXPECT_EQ(ticked[0].colour, row.colour);
    EXPECT_TRUE(ticked[0].beep);
    EXPECT_TRUE(ticked[0].totalText.empty());
}

TEST_F(DiskSampling, ATickShowsATotalThatChanged) {
    sampler.refresh(rowsOn("/", 0, 0));
    // A 20 MB filesystem mounted over the watched 10 MB one, then taken off again.
    const DiskFigures tenMB{9'741'312, 9'741'312 - 14'336, 9'741'312 - 14'336};
    const DiskFigures twentyMB{19'808'256, 19'808'256 - 14'336, 19'808'256 - 14'336};
    for (const DiskFigures& now : {tenMB, twentyMB, tenMB}) {
        disks.drives["/"] = now;
        RowUpdates ticked = sampler.tick(rowsOn("/", 0, 0));
        EXPECT_EQ(ticked[0].totalText, groupDigits(now.totalBytes, ","));
        EXPECT_EQ(ticked[0].barMax, now.totalBytes);
        EXPECT_EQ(ticked[0].slider->max, now.totalBytes);
        EXPECT_EQ(ticked[0].usedText, "14,336");
        EXPECT_TRUE(sampler.tick(rowsOn("/", 0, 0))[0].totalText.empty()) << "then unchanged";
    }
}

TEST_F(DiskSampling, ASliderOnATinyDriveStepsAndTicksEveryByte) {
    disks.drives["/tiny/"] = DiskFigures{9, 4, 4};
    EXPECT_EQ(sampler.refresh(rowsOn("/tiny", 0, 0))[0].slider, (SliderRange{9, 1, 1, 1}));
}

TEST_F(DiskSampling, AFirstTickWithoutARefreshShowsTheTotal) {
    EXPECT_EQ(sampler.tick(rowsOn("/", 0, 0))[0].totalText, "536,870,912");
}

// A row's controls: its threshold, and its beep box (0 clear, 1 ticked, 2 greyed).
struct RowControls {
    std::int64_t threshold;
    int beepBox;
};

// What the tick must give the row: the alarm (the figures red), and a beep.
struct RowAlarmShown {
    bool alarm;
    bool beep;
};

struct AlarmCase : test::NamedCase {
    DiskFigures drive;
    RowControls controls;
    RowAlarmShown shown;
};

class AlarmRule : public testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmRule, ComparesTheExactUsedBytesWithTheThreshold) {
    const AlarmCase& c = GetParam();
    test::FakeDisk disks;
    disks.drives["/"] = c.drive;
    DiskSampler sampler{disks, '/', ","};
    const Rows rows = rowsOn("/", c.controls.threshold, c.controls.beepBox);
    const RowUpdate row = sampler.tick(rows)[0];
    EXPECT_EQ(row.alarm, c.shown.alarm);
    EXPECT_EQ(row.colour, c.shown.alarm ? FigureColour::Red : FigureColour::Black);
    EXPECT_EQ(row.beep, c.shown.beep);
    const RowUpdate refreshed = sampler.refresh(rows)[0];
    EXPECT_EQ(refreshed.colour, row.colour) << "a refresh colours the figures the same";
    EXPECT_FALSE(refreshed.beep);
}

INSTANTIATE_TEST_SUITE_P(
    , AlarmRule,
    testing::Values(AlarmCase{"EqualThreshold",
                              kHalfGiB,
                              {.threshold = kHalfGiBUsed, .beepBox = 1},
                              {.alarm = false, .beep = false}},
                    AlarmCase{"OneByteBelow",
                              kHalfGiB,
                              {.threshold = kHalfGiBUsed - 1, .beepBox = 1},
                              {.alarm = true, .beep = true}},
                    AlarmCase{"Above",
                              kHalfGiB,
                              {.threshold = kHalfGiBUsed + 1, .beepBox = 1},
                              {.alarm = false, .beep = false}},
                    AlarmCase{"GreyedBoxIsRedButSilent",
                              kHalfGiB,
                              {.threshold = 0, .beepBox = 2},
                              {.alarm = true, .beep = false}},
                    AlarmCase{"ClearBoxIsRedButSilent",
                              kHalfGiB,
                              {.threshold = 0, .beepBox = 0},
                              {.alarm = true, .beep = false}},
                    // Single precision could not tell these apart from the used bytes.
                    AlarmCase{"TerabytesEqual",
                              kFourTB,
                              {.threshold = kFourTBUsed, .beepBox = 1},
                              {.alarm = false, .beep = false}},
                    AlarmCase{"TerabytesOneByteBelow",
                              kFourTB,
                              {.threshold = kFourTBUsed - 1, .beepBox = 1},
                              {.alarm = true, .beep = true}}),
    test::CaseName{});

TEST_F(DiskSampling, FiguresAboveFourGigabytesAreExact) {
    RowUpdates refreshed = sampler.refresh(rowsOn("/home", 0, 0));
    EXPECT_EQ(refreshed[0].totalText, "4,000,787,030,016");
    EXPECT_EQ(refreshed[0].barValue, kFourTBUsed);
    RowUpdates ticked = sampler.tick(rowsOn("/home", 0, 0));
    EXPECT_EQ(ticked[0].barValue, kFourTBUsed);
    EXPECT_EQ(ticked[0].usedText, "2,000,393,515,008");
}

TEST_F(DiskSampling, FourRowsInAlarmBeepFourTimesInRowOrder) {
    disks.drives["/mnt/a/"] = kHalfGiB;
    disks.drives["/mnt/b/"] = kHalfGiB;
    // The two rows on "/" are kept apart by another drive, so the order of the queries shows that
    // they are not merged.
    Rows rows = {RowInput{"/mnt/a", 0, 1}, RowInput{"/ [System]", 0, 1}, RowInput{"/mnt/b", 0, 1},
                 RowInput{"/", 0, 1}};
    RowUpdates updates = sampler.tick(rows);
    for (const RowUpdate& row : updates) {
        EXPECT_TRUE(row.beep);
    }
    // Each row is queried on its own, the two rows on "/" as well.
    EXPECT_EQ(disks.queried, (std::vector<std::string>{"/mnt/a/", "/", "/mnt/b/", "/"}));

    // Emptied so that the order of the refresh is compared by itself.
    disks.queried.clear();
    for (const RowUpdate& row : sampler.refresh(rows)) {
        EXPECT_FALSE(row.beep);
    }
    EXPECT_EQ(disks.queried, (std::vector<std::string>{"/mnt/a/", "/", "/mnt/b/", "/"}));
}

TEST_F(DiskSampling, AFailedQueryShowsOnlyItsOwnRowAsUnavailable) {
    Rows rows = {RowInput{"/", 0, 1}, RowInput{"/media/usb [STICK]", 0, 1}, RowInput{"/home", 0, 1},
                 RowInput{"/", kHalfGiBUsed, 1}};
    RowUpdates ticked = sampler.tick(rows);
    EXPECT_EQ(ticked[0].barValue, kHalfGiBUsed);
    EXPECT_TRUE(ticked[0].beep);
    expectUnavailable(ticked[1]);
    EXPECT_EQ(ticked[2].barValue, kFourTBUsed) << "row 3 shows its own drive";
    EXPECT_TRUE(ticked[2].beep);
    EXPECT_EQ(ticked[3].colour, FigureColour::Black);

    RowUpdates refreshed = sampler.refresh(rows);
    expectUnavailable(refreshed[1]);
    EXPECT_EQ(refreshed[2].totalText, "4,000,787,030,016");
}

TEST_F(DiskSampling, AFilesystemOfNoSizeIsNoDrive) {
    // /proc and /sys answer statfs with no blocks at all.
    disks.drives["/proc/"] = DiskFigures{0, 0, 0};
    const Rows rows = {RowInput{"/proc", -1, 1}, RowInput{"/", 0, 1}, RowInput{"/proc", 0, 0},
                       RowInput{"/", 0, 0}};
    for (const RowUpdates& updates : {sampler.refresh(rows), sampler.tick(rows)}) {
        expectUnavailable(updates[0]);
        expectUnavailable(updates[2]);
        EXPECT_EQ(updates[0].whyUnavailable, "");
        EXPECT_TRUE(updates[1].figures.has_value());
    }
}

// Each row's answer as given, whatever the path.
class GivenAnswers final : public DiskAnswers {
public:
    void answer(std::span<const std::string> /*rootPaths*/, std::span<DiskAnswer> out) override {
        std::copy(given.begin(), given.end(), out.begin());
    }
    std::array<DiskAnswer, kDriveRowCount> given;
};

TEST(DiskSamplingUnavailable, SaysWhyTheFiguresReadNotAvailable) {
    const auto answer = [](DiskAnswerState state, const char* cause) {
        DiskAnswer given;
        given.state = state;
        given.cause = cause;
        return given;
    };
    GivenAnswers answers;
    answers.given = {answer(DiskAnswerState::NotResponding, ""),
                     answer(DiskAnswerState::Failed, "nas: connection refused"),
                     answer(DiskAnswerState::NotResponding, "nas: not responding"),
                     answer(DiskAnswerState::Failed, "")};
    DiskSampler sampler(answers, '/', ",");
    const Rows rows = {RowInput{"/media/usb [STICK]", 0, 1}, RowInput{"nas:/srv", 0, 1},
                       RowInput{"nas:/srv", 0, 1}, RowInput{"/media/cd", 0, 1}};
    for (const RowUpdates& updates : {sampler.refresh(rows), sampler.tick(rows)}) {
        EXPECT_EQ(updates[0].whyUnavailable, "/media/usb is not responding") << "no label";
        EXPECT_EQ(updates[1].whyUnavailable, "nas: connection refused");
        EXPECT_EQ(updates[2].whyUnavailable, "nas: not responding") << "the answer's own words";
        EXPECT_EQ(updates[3].whyUnavailable, "") << "gone: n/a says it all";
    }
}

TEST_F(DiskSampling, ADriveThatComesBackGetsBothFiguresAgain) {
    Rows rows = rowsOn("/media/usb", 0, 0);
    expectUnavailable(sampler.tick(rows)[0]);

    disks.drives["/media/usb/"] = kHalfGiB;
    RowUpdates back = sampler.tick(rows);
    EXPECT_EQ(back[0].totalText, "536,870,912") << "the total read n/a";
    EXPECT_EQ(back[0].usedText, "402,653,184");
    EXPECT_TRUE(sampler.tick(rows)[0].totalText.empty()) << "then a tick leaves it alone";

    disks.drives.erase("/media/usb/");
    expectUnavailable(sampler.refresh(rows)[0]);
    disks.drives["/media/usb/"] = kHalfGiB;
    RowUpdates refreshed = sampler.refresh(rows);
    EXPECT_EQ(refreshed[0].usedText, "402,653,184");
    EXPECT_EQ(refreshed[0].totalText, "536,870,912");
}

TEST_F(DiskSampling, AttentionIsAskedOncePerStartOfAnAlarm) {
    // Each call is a full tick and moves the alarm state on, so the calls below must stay in this
    // order.
    auto started = [&](std::int64_t threshold) {
        return sampler.tick(rowsOn("/", threshold, 1))[0].alarmStarted;
    };
    EXPECT_TRUE(started(0));
    EXPECT_FALSE(started(0)) << "still the same alarm";
    // At this threshold the row would not be in alarm, but only ticks start and end alarms.
    sampler.refresh(rowsOn("/", kHalfGiBUsed, 1));
    EXPECT_FALSE(started(0)) << "a refresh does not end an alarm";
    // A tick at the used bytes ends the alarm, which lets the next one count as new.
    EXPECT_FALSE(started(kHalfGiBUsed));
    EXPECT_TRUE(started(0)) << "a new alarm";

    disks.drives.erase("/");
    // A failed query ends the alarm as well.
    EXPECT_FALSE(started(0));
    disks.drives["/"] = kHalfGiB;
    EXPECT_TRUE(started(0)) << "an alarm after the drive was away";
}

// Each row keeps the samples of its own drive: a steady fill is told in the tick and in the
// refresh; choosing another drive, or a drive that cannot be read, starts the row afresh.
TEST_F(DiskSampling, EachRowTellsWhenItsSteadilyFillingDriveWillBeFull) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    disks.drives["/media/usb/"] = DiskFigures{1024 * kMiB, 1024 * kMiB, 1024 * kMiB};
    const Rows rows = {RowInput{"/media/usb", 0, 1}, RowInput{"/", 0, 1}, RowInput{"/", 0, 1},
                       RowInput{"/", 0, 1}};
    // Times are handed in rather than read from a clock, so a minute of samples takes no waiting.
    const FillEstimate::Clock::time_point start{std::chrono::hours(1)};
    RowUpdates last;
    auto tickAt = [&](int second) {
        DiskFigures& usb = disks.drives["/media/usb/"];
        // After 30 seconds 1024 - 30 = 994 MiB are left, which at 1 MiB per second is 994 seconds.
        usb.freeBytes = usb.availableBytes = 1024 * kMiB - second * kMiB; // 1 MiB/s
        last = sampler.tickAt(rows, start + std::chrono::seconds(second));
    };
    // Eleven samples, three seconds apart.
    for (int second = 0; second <= 30; second += 3) {
        tickAt(second);
    }
    ASSERT_TRUE(last[0].timeLeft.has_value());
    // Two seconds of leeway, as the time left is estimated from the samples.
    EXPECT_NEAR(static_cast<double>(last[0].timeLeft->count()), 1024 - 30, 2);
    EXPECT_FALSE(last[1].timeLeft.has_value()) << "the root stands still";
    EXPECT_EQ(sampler.refresh(rows)[0].timeLeft, last[0].timeLeft) << "said in the refresh too";

    Rows other = rows;
    other[0].driveText = "/";
    // This refresh alone drops the samples of the first row, before any tick has seen the other
    // drive.
    EXPECT_FALSE(sampler.refresh(other)[0].timeLeft.has_value()) << "another drive chosen";
    // One sample has no rate, so nothing can be said yet, although this drive was followed up to
    // second 30.
    EXPECT_FALSE(sampler.tickAt(rows, start + std::chrono::seconds(33))[0].timeLeft.has_value())
        << "and chosen back: its samples start afresh";

    // Builds up a new estimate, so that its loss below is due to the failed query.
    for (int second = 36; second <= 66; second += 3) {
        tickAt(second);
    }
    ASSERT_TRUE(last[0].timeLeft.has_value());
    disks.drives.erase("/media/usb/");
    // Calls the sampler directly, because the lambda would put the erased drive back into the map.
    sampler.tickAt(rows, start + std::chrono::seconds(69));
    // Had the old samples been kept, this tick could still give a time.
    disks.drives["/media/usb/"] = DiskFigures{1024 * kMiB, 900 * kMiB, 900 * kMiB};
    EXPECT_FALSE(sampler.tickAt(rows, start + std::chrono::seconds(72))[0].timeLeft.has_value())
        << "a drive that was away starts afresh";
}

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

// Answers every path with the same answer: a source with a history of its own.
class HistoryAnswers final : public DiskAnswers {
public:
    void answer(std::span<const std::string> /*rootPaths*/, std::span<DiskAnswer> out) override {
        for (DiskAnswer& each : out) {
            each = given;
        }
    }
    DiskAnswer given;
};

TEST(DiskSamplingWithHistory, TakesTheTimeLeftFromTheSourcesRateAtOnce) {
    HistoryAnswers answers;
    answers.given.state = DiskAnswerState::Answered;
    answers.given.figures = {1'000'000, 600'000, 500'000};
    answers.given.availableSlope = -100.0; // 100 bytes a second less available
    DiskSampler sampler(answers, '/', ",");
    const Rows rows = rowsOn("web-03:/srv", 0, 0);
    EXPECT_EQ(sampler.refresh(rows)[0].timeLeft, std::chrono::seconds(5000));
    EXPECT_EQ(sampler.tick(rows)[0].timeLeft, std::chrono::seconds(5000)) << "the first sample";
    answers.given.availableSlope = 0.0;
    EXPECT_EQ(sampler.tick(rows)[0].timeLeft, std::nullopt) << "a history that stands still";
    answers.given.availableSlope = -1e-3; // full in 16 years
    EXPECT_EQ(sampler.tick(rows)[0].timeLeft, std::nullopt) << "beyond the horizon";
}

} // namespace
} // namespace vistrel
