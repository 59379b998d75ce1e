#pragma once

#include "platform/disk_space.h"
#include "platform/notifier.h"
#include "settings/record_map.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// What a drive row's tick tells its notification.
struct RowAlarm {
    std::string_view driveText; // the drive list's text
    int beepBox = 0;
    bool alarm = false;        // above its threshold now
    bool alarmStarted = false; // and not on the tick before
    std::optional<DiskFigures> figures;
    std::optional<std::chrono::seconds> timeLeft;
};

// The notification of a row whose alarm starts: "Disk space: <drive> above its threshold",
// the drive as its list shows it; the body says the figures as the row's description does,
// with the time left where there is one; "Open" opens the drive.
Notice alarmNotice(const RowAlarm& row, std::string_view decimalSeparator);

// Sends the drive rows' notifications: one when the alarm of a row whose beep box is ticked
// (1) starts, withdrawn when that alarm ends, when the box is no longer ticked, or when the
// row watches another drive. A row whose box is clear or greyed never notifies.
//
// A row remembers its drive's last notice, so that one flapping at its threshold pops up once
// and not at every crossing: after a notice is withdrawn, the next for the same drive comes
// only when an alarm starts after the row has stayed out of alarm for kQuiet, or when, in
// alarm, the space in use has climbed kClimbPercent of the drive's size above the most in use
// while that last notice was shown. The row's red and beep are not its business: they follow
// every sample. Watching another drive forgets the memory.
//
// Holds a few flags, figures and one drive text per row; a tick that neither starts nor ends
// a notification allocates nothing.
class AlarmNotices final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kQuiet{60};
    static constexpr int kClimbPercent = 1;

    AlarmNotices(Notifier& notifier, std::string decimalSeparator);

    // After row `row` (0 to 3) of a tick is shown.
    void tick(int row, const RowAlarm& alarm) { tickAt(row, alarm, Clock::now()); }
    // The same at `now`: tests give their own times.
    void tickAt(int row, const RowAlarm& alarm, Clock::time_point now);

private:
    struct Shown {
        bool shown = false;
        std::string driveText; // the drive of the notice shown, or of the one remembered
        // A notice of driveText was shown and withdrawn since the row came to that drive.
        bool remembered = false;
        std::int64_t peakUsed = 0; // the most in use while the last notice was shown
        // Since when the row is out of alarm; none while it is in alarm.
        std::optional<Clock::time_point> outSince;
    };

    bool notifyNow(const Shown& state, const RowAlarm& alarm, Clock::time_point now) const;

    Notifier& m_notifier;
    std::string m_decimalSeparator;
    std::array<Shown, kDriveRowCount> m_rows{};
};

} // namespace vistrel
