/*
 * Decides on each tick whether a row's notification is shown, kept or withdrawn. tickAt first
 * drops what belongs to another drive, then follows the alarm flag, and asks notifyNow only when
 * nothing is shown, the box is ticked and there are figures. The state kept per row carries the
 * peak use and the start of the calm from one tick to the next.
 */
#include "sampling/alarm_notices.h"

#include "platform/host.h"
#include "remote/remote_drive.h"
#include "sampling/time_left_text.h"
#include "sampling/usage_text.h"
#include "settings/drive_text.h"

#include <algorithm>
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

void AlarmNotices::tickAt(int row, const RowAlarm& alarm, Clock::time_point now) {
    if (row < 0 || row >= kDriveRowCount) {
        return;
    }
    Shown& state = m_rows[static_cast<std::size_t>(row)];
    // driveText is stored only when a notice goes out, so it means something only while one is
    // shown or remembered.
    if ((state.shown || state.remembered) && alarm.driveText != state.driveText) {
        if (state.shown) {
            m_notifier.withdraw(row);
        }
        state.shown = false;
        state.remembered = false; // another drive's history says nothing of this one
    }
    const bool wanted = alarm.beepBox == 1;
    if (!alarm.alarm) {
        if (state.shown) {
            m_notifier.withdraw(row);
            state.shown = false;
            state.remembered = true;
        }
        if (!state.outSince) {
            state.outSince = now;
        }
        return;
    }
    if (state.shown && !wanted) {
        m_notifier.withdraw(row);
        state.shown = false;
        state.remembered = true;
    } else if (state.shown && alarm.figures) {
        state.peakUsed = std::max(state.peakUsed, alarm.figures->usedBytes());
    } else if (!state.shown && wanted && alarm.figures && notifyNow(state, alarm, now)) {
        m_notifier.show(row, alarmNotice(alarm, m_decimalSeparator));
        state.shown = true;
        state.driveText.assign(alarm.driveText);
        state.peakUsed = alarm.figures->usedBytes();
    }
    // Cleared only after notifyNow has measured the calm from it; cleared earlier, no alarm start
    // could pass the kQuiet test.
    state.outSince.reset();
}

bool AlarmNotices::notifyNow(const Shown& state, const RowAlarm& alarm,
                             Clock::time_point now) const {
    if (!state.remembered) {
        return alarm.alarmStarted; // a box ticked during an alarm waits for the next one
    }
    const std::int64_t climb = alarm.figures->usedBytes() - state.peakUsed;
    // On a drive of 500,000,000,000 bytes the climb must reach 5,000,000,000. Below 100 bytes the
    // division gives 0, hence the separate test that the climb is above 0.
    if (climb > 0 && climb >= alarm.figures->totalBytes / 100 * kClimbPercent) {
        return true; // worse than when the user was last told, by a real amount
    }
    // An alarm that starts too soon stays silent to its end unless the climb is reached, as
    // alarmStarted holds only on its first tick.
    return alarm.alarmStarted && state.outSince && now - *state.outSince >= kQuiet;
}

} // namespace vistrel
