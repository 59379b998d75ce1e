#include "sampling/alarm_notices.h"

#include "platform/host.h"
#include "remote/remote_drive.h"
#include "sampling/time_left_text.h"
#include "sampling/usage_text.h"
#include "settings/drive_text.h"

#include <utility>

namespace vistrel {

Notice alarmNotice(const RowAlarm& row, std::string_view decimalSeparator) {
    Notice notice;
    notice.summary =
        "Disk space: " + host::driveDisplayText(row.driveText) + " above its threshold";
    if (row.figures) {
        notice.body = withTimeLeft(describeDrive(*row.figures, decimalSeparator), row.timeLeft,
                                   decimalSeparator);
    }
    // A filesystem of another machine has nothing here to open.
    if (!isRemoteDrivePart(drivePart(row.driveText))) {
        notice.openPath = host::drivePath(row.driveText);
    }
    return notice;
}

AlarmNotices::AlarmNotices(Notifier& notifier, std::string decimalSeparator)
    : m_notifier(notifier), m_decimalSeparator(std::move(decimalSeparator)) {}

void AlarmNotices::tick(int row, const RowAlarm& alarm) {
    if (row < 0 || row >= kRows) {
        return;
    }
    Shown& state = m_rows[static_cast<std::size_t>(row)];
    const bool wanted = alarm.beepBox == 1;
    if (alarm.alarmStarted && wanted && alarm.figures) {
        m_notifier.show(row, alarmNotice(alarm, m_decimalSeparator));
        state.shown = true;
        state.driveText.assign(alarm.driveText);
        return;
    }
    if (state.shown && (!alarm.alarm || !wanted || alarm.driveText != state.driveText)) {
        m_notifier.withdraw(row);
        state.shown = false;
    }
}

} // namespace vistrel
