#include "sampling/alarm_notices.h"

#include "platform/host.h"
#include "support/case_name.h"
#include "support/recording_notifier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMiB = 1024 * 1024;
// Total, free and available bytes: 10 MiB less 1 MiB free leaves 9 MiB in use, the 90.0 % expected
// in the notice.
constexpr DiskFigures kTmpfs{10 * kMiB, 1 * kMiB, 1 * kMiB};

// A box value of 1 is ticked, 0 clear and 2 greyed. alarm is the state during the tick, while
// started marks only the tick in which it began.
RowAlarm rowOn(std::string_view drive, int beepBox, bool alarm, bool started) {
    return RowAlarm{drive, beepBox, alarm, started, kTmpfs, std::nullopt};
}

class RowNotices : public testing::Test {
protected:
    test::RecordingNotifier desktop;
    // Declared after the notifier it is given, since members are built in the order of their
    // declaration.
    AlarmNotices notices{desktop, "."};
};

TEST_F(RowNotices, OneNoticeWhenATickedRowsAlarmStartsWithdrawnWhenItEnds) {
    const AlarmNotices::Clock::time_point t{};
    notices.tickAt(1, rowOn("/media/usb", 1, false, false), t);
    notices.tickAt(1, rowOn("/media/usb", 1, true, true), t + 3s);
    notices.tickAt(1, rowOn("/media/usb", 1, true, false), t + 6s);
    notices.tickAt(1, rowOn("/media/usb", 1, true, false), t + 9s);
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 1"})) << "once, not on every tick";
    notices.tickAt(1, rowOn("/media/usb", 1, false, false), t + 12s);
    notices.tickAt(1, rowOn("/media/usb", 1, false, false), t + 72s);
    notices.tickAt(1, rowOn("/media/usb", 1, true, true), t + 75s); // after a quiet minute
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 1", "withdraw 1", "show 1"}));
}

TEST_F(RowNotices, RowsWhoseBoxIsClearOrGreyedNeverNotify) {
    // The first start's thresholds of one byte put every row in alarm, its boxes clear.
    for (int row = 0; row < 4; ++row) {
        notices.tick(row, rowOn("/", row == 3 ? 2 : 0, true, true));
        notices.tick(row, rowOn("/", row == 3 ? 2 : 0, false, false));
    }
    EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(RowNotices, WithdrawnWhenTheBoxIsClearedTheDriveChangesOrCannotBeRead) {
    notices.tick(0, rowOn("/", 1, true, true));
    notices.tick(0, rowOn("/", 0, true, false));
    notices.tick(2, rowOn("/", 1, true, true));
    notices.tick(2, rowOn("/home", 1, true, false));
    notices.tick(3, rowOn("/", 1, true, true));
    notices.tick(3, RowAlarm{"/", 1, false, false, std::nullopt, std::nullopt});
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 0", "withdraw 0", "show 2",
                                                       "withdraw 2", "show 3", "withdraw 3"}));
}

// A drive of 8 MiB whose row's threshold is 2 MiB, ticked, sampled once a second: each step
// holds its figure in use for so many samples.
struct Hold {
    int samples;
    std::int64_t used;
};

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kDrive = 8 * kMiB;
constexpr std::int64_t kThreshold = 2 * kMiB;
constexpr std::int64_t kAbove = kThreshold + 64 * kKiB;
constexpr std::int64_t kBelow = kThreshold - 64 * kKiB;
constexpr std::int64_t kOnePercent = kDrive / 100;

std::vector<Hold> flapping(int seconds) {
    std::vector<Hold> holds;
    for (int i = 0; i < seconds / 2; ++i) {
        holds.push_back({1, kAbove});
        holds.push_back({1, kBelow});
    }
    return holds;
}

std::vector<Hold> operator+(std::vector<Hold> a, const std::vector<Hold>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The samples (seconds from the first) at which a notice popped up.
std::vector<int> popUps(const std::vector<Hold>& holds, std::string_view drive = "/media/usb") {
    test::RecordingNotifier desktop;
    AlarmNotices notices{desktop, "."};
    const AlarmNotices::Clock::time_point start{};
    int second = 0;
    bool alarm = false;
    std::vector<int> shown;
    for (const Hold& hold : holds) {
        for (int i = 0; i < hold.samples; ++i, ++second) {
            const bool above = hold.used > kThreshold;
            const DiskFigures figures{kDrive, kDrive - hold.used, kDrive - hold.used};
            const std::size_t before = desktop.notices.size();
            notices.tickAt(0, RowAlarm{drive, 1, above, above && !alarm, figures, std::nullopt},
                           start + std::chrono::seconds(second));
            if (desktop.notices.size() > before) {
                shown.push_back(second);
            }
            alarm = above;
        }
    }
    return shown;
}

struct FlapCase : test::NamedCase {
    std::vector<Hold> holds;
    std::vector<int> popUps;
};

class AlarmNoticesMemory : public ::testing::TestWithParam<FlapCase> {};

// After a notice is withdrawn, the next comes after a quiet minute or a real climb only.
TEST_P(AlarmNoticesMemory, PopsUpAgainOnlyAfterAQuietMinuteOrARealClimb) {
    EXPECT_EQ(popUps(GetParam().holds), GetParam().popUps);
}

INSTANTIATE_TEST_SUITE_P(
    , AlarmNoticesMemory,
    ::testing::Values(
        // 128 KiB on and off every second for two minutes: 61 pop-ups once.
        FlapCase{"FlappingTwoMinutes", flapping(120), {0}},
        FlapCase{"OutAMinuteThenIn", {{5, kAbove}, {60, kBelow}, {5, kAbove}}, {0, 65}},
        FlapCase{"OutASecondShortOfAMinute", {{5, kAbove}, {59, kBelow}, {5, kAbove}}, {0}},
        // Two minutes of flapping, then a quiet minute: counted from the last crossing.
        FlapCase{"QuietMinuteAfterFlapping",
                 flapping(120) + std::vector<Hold>{{60, kBelow}, {1, kAbove}},
                 {0, 180}},
        FlapCase{"InAgainOnePercentAbove",
                 {{1, kAbove}, {1, kBelow}, {1, kAbove + kOnePercent}},
                 {0, 2}},
        FlapCase{"InAgainAByteShortOfTheClimb",
                 {{1, kAbove}, {1, kBelow}, {1, kAbove + kOnePercent - 1}},
                 {0}},
        // Told while the alarm that was not announced goes on.
        FlapCase{"ClimbDuringAnUnannouncedAlarm",
                 {{1, kAbove}, {1, kBelow}, {3, kAbove}, {1, kAbove + kOnePercent}},
                 {0, 5}},
        // From the most in use while the notice showed, not from its first figure.
        FlapCase{"ClimbFromTheMostWhileShown",
                 {{1, kAbove},
                  {1, kAbove + 2 * kOnePercent},
                  {1, kBelow},
                  {1, kAbove + 2 * kOnePercent + kOnePercent / 2}},
                 {0}},
        // Each climb told moves the mark: flapping while it climbs 1 % at a time.
        FlapCase{"EachClimbMovesTheMark",
                 flapping(10) + std::vector<Hold>{{1, kAbove + kOnePercent}, {1, kBelow}} +
                     flapping(10) +
                     std::vector<Hold>{{1, kAbove + kOnePercent}, {1, kAbove + 2 * kOnePercent}},
                 {0, 10, 23}}),
    test::CaseName{});

TEST_F(RowNotices, TheMemoryIsOfTheDriveAndOutlivesAClearedBox) {
    const DiskFigures above{kDrive, kDrive - kAbove, kDrive - kAbove};
    const DiskFigures below{kDrive, kDrive - kBelow, kDrive - kBelow};
    const AlarmNotices::Clock::time_point t{};
    auto at = [&](int second, std::string_view drive, int box, const DiskFigures& figures,
                  bool started) {
        const bool alarm = figures.usedBytes() > kThreshold;
        notices.tickAt(1, RowAlarm{drive, box, alarm, started, figures, std::nullopt},
                       t + std::chrono::seconds(second));
    };
    at(0, "/media/usb", 1, above, true);
    at(1, "/media/usb", 0, above, false); // the box cleared: withdrawn, remembered
    at(2, "/media/usb", 1, below, false);
    at(3, "/media/usb", 1, above, true); // ticked again, yet still flapping: quiet
    at(4, "/media/usb", 1, below, false);
    at(5, "/media/key", 1, above, true); // another drive: told at once
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 1", "withdraw 1", "show 1"}));
}

TEST_F(RowNotices, TheNoticeNamesTheDriveSaysItsFiguresAndOpensIt) {
    // The drive as its list shows it, and the folder a file manager opens.
    const bool onLinux = host::pathSeparator() == '/';
    RowAlarm row = rowOn(onLinux ? "/mnt/my\\040disk [Backup]" : "D: [Backup]", 1, true, true);
    row.timeLeft = 40min;
    notices.tick(0, row);
    ASSERT_EQ(desktop.notices.size(), 1u);
    const Notice& notice = desktop.notices[0];
    EXPECT_EQ(notice.summary, onLinux ? "Disk space: /mnt/my disk [Backup] above its threshold"
                                      : "Disk space: D: [Backup] above its threshold");
    EXPECT_EQ(notice.body, "9.00 MiB in use of 10.0 MiB (90.0 %); 1.00 MiB available to you, "
                           "1.00 MiB free; full in about 40 minutes");
    EXPECT_EQ(notice.openPath, onLinux ? "/mnt/my disk" : "D:\\");
}

} // namespace
} // namespace vistrel
