#pragma once

#include "platform/disk_space.h"
#include "platform/notifier.h"

#include <array>
#include <chrono>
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
// row watches another drive. A row whose box is clear or greyed never notifies. Holds one
// flag and one drive text per row; a tick that neither starts nor ends a notification
// allocates nothing.
class AlarmNotices final {
public:
    static constexpr int kRows = 4;

    AlarmNotices(Notifier& notifier, std::string decimalSeparator);

    // After row `row` (0 to 3) of a tick is shown.
    void tick(int row, const RowAlarm& alarm);

private:
    struct Shown {
        bool shown = false;
        std::string driveText;
    };

    Notifier& m_notifier;
    std::string m_decimalSeparator;
    std::array<Shown, kRows> m_rows{};
};

} // namespace vistrel
