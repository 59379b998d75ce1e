/*
 * Plays rows tick by tick into the alarm notices and records what they send to the desktop. The
 * notices remember for each row whether one is showing, so every test is a sequence whose order
 * matters: a notice is shown when the alarm of a ticked row starts and withdrawn when it ends or
 * no longer applies. The row number serves as the slot of the notice.
 */
#include "sampling/alarm_notices.h"

#include "platform/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Records what would reach the desktop, one line per call.
class RecordingNotifier final : public Notifier {
public:
    void show(int slot, const Notice& notice) override {
        calls.push_back("show " + std::to_string(slot));
        notices.push_back(notice);
    }
    void withdraw(int slot) override { calls.push_back("withdraw " + std::to_string(slot)); }

    std::vector<std::string> calls;
    std::vector<Notice> notices;
};

constexpr std::int64_t kMiB = 1024 * 1024;
// Total, free and available bytes: 10 MiB less 1 MiB free leaves 9 MiB in use, the 90.0 % expected
// in the notice.
constexpr DiskFigures kTmpfs{10 * kMiB, 1 * kMiB, 1 * kMiB};

// A box value of 1 is ticked, 0 clear and 2 greyed. alarm is the state during the tick, while
// started marks only the tick in which it began.
RowAlarm rowOn(std::string_view drive, int beepBox, bool alarm, bool started) {
    return RowAlarm{drive, beepBox, alarm, started, kTmpfs, std::nullopt};
}

class AlarmNoticesTest : public testing::Test {
protected:
    RecordingNotifier desktop;
    // Declared after the notifier it is given, since members are built in the order of their
    // declaration.
    AlarmNotices notices{desktop, "."};
};

TEST_F(AlarmNoticesTest, OneNoticeWhenATickedRowsAlarmStartsWithdrawnWhenItEnds) {
    notices.tick(1, rowOn("/media/usb", 1, false, false));
    notices.tick(1, rowOn("/media/usb", 1, true, true));
    notices.tick(1, rowOn("/media/usb", 1, true, false));
    notices.tick(1, rowOn("/media/usb", 1, true, false));
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 1"})) << "once, not on every tick";
    notices.tick(1, rowOn("/media/usb", 1, false, false));
    // A second tick without an alarm must not withdraw again.
    notices.tick(1, rowOn("/media/usb", 1, false, false));
    notices.tick(1, rowOn("/media/usb", 1, true, true));
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 1", "withdraw 1", "show 1"}));
}

TEST_F(AlarmNoticesTest, RowsWhoseBoxIsClearOrGreyedNeverNotify) {
    // The first start's thresholds of one byte put every row in alarm, its boxes clear.
    for (int row = 0; row < 4; ++row) {
        // Row 3 has the greyed box, the other rows a clear one. Neither a start nor an end may
        // reach the desktop.
        notices.tick(row, rowOn("/", row == 3 ? 2 : 0, true, true));
        notices.tick(row, rowOn("/", row == 3 ? 2 : 0, false, false));
    }
    EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(AlarmNoticesTest, WithdrawnWhenTheBoxIsClearedTheDriveChangesOrCannotBeRead) {
    notices.tick(0, rowOn("/", 1, true, true));
    notices.tick(0, rowOn("/", 0, true, false));
    notices.tick(2, rowOn("/", 1, true, true));
    // The alarm goes on but the drive is another one. The old notice goes, and no new one comes
    // because this tick starts no alarm.
    notices.tick(2, rowOn("/home", 1, true, false));
    notices.tick(3, rowOn("/", 1, true, true));
    // A drive that cannot be read has no figures and no alarm, so its notice is withdrawn.
    notices.tick(3, RowAlarm{"/", 1, false, false, std::nullopt, std::nullopt});
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show 0", "withdraw 0", "show 2",
                                                       "withdraw 2", "show 3", "withdraw 3"}));
}

TEST_F(AlarmNoticesTest, TheNoticeNamesTheDriveSaysItsFiguresAndOpensIt) {
    // The drive as its list shows it, and the folder a file manager opens.
    const bool onLinux = host::pathSeparator() == '/';
    // The list writes a blank in a mount point as \040. The summary and the folder must both show
    // a real blank.
    RowAlarm row = rowOn(onLinux ? "/mnt/my\\040disk [Backup]" : "D: [Backup]", 1, true, true);
    row.timeLeft = 40min;
    notices.tick(0, row);
    // The next line reads the first notice, so an empty list has to end the test.
    ASSERT_EQ(desktop.notices.size(), 1u);
    const Notice& notice = desktop.notices[0];
    EXPECT_EQ(notice.summary, onLinux ? "Disk space: /mnt/my disk [Backup] above its threshold"
                                      : "Disk space: D: [Backup] above its threshold");
    EXPECT_EQ(notice.body, "9.00 MiB in use of 10.0 MiB (90.0 %); 1.00 MiB available to you, "
                           "1.00 MiB free; full in about 40 minutes");
    // The label is not part of the path, and "D:" alone would not name the root, hence "D:\".
    EXPECT_EQ(notice.openPath, onLinux ? "/mnt/my disk" : "D:\\");
}

} // namespace
} // namespace vistrel
