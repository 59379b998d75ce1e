// The four drive rows: the refresh, the disk sample and the alarm.
#include "app/main_window.h"

#include "settings/drive_text.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/sample_timer.h"

#include <QApplication>

#include <algorithm>

namespace vistrel {

void MainWindow::refreshDriveRows() {
    showDriveRows(&DiskSampler::refresh);
}

void MainWindow::sampleDisks() {
    const RowUpdates updates = showDriveRows(&DiskSampler::tick);
    const bool alarmStarted = std::any_of(updates.begin(), updates.end(),
                                          [](const RowUpdate& row) { return row.alarmStarted; });
    // A ticked row whose alarm starts sends its notice; one whose alarm ended withdraws it.
    for (std::size_t i = 0; i < kRows; ++i) {
        const RowInput input = m_rows[i]->input();
        const RowUpdate& update = updates[i];
        m_notices.tick(static_cast<int>(i),
                       RowAlarm{input.driveText, input.beepBox, update.alarm, update.alarmStarted,
                                update.figures, update.timeLeft});
    }
    if (alarmStarted && !isActiveWindow()) {
        QApplication::alert(this); // once per start of an alarm, not on every tick
    }
}

RowUpdates MainWindow::showDriveRows(RowUpdates (DiskSampler::*operation)(const RowInputs&)) {
    RowInputs inputs;
    for (std::size_t i = 0; i < kRows; ++i) {
        inputs[i] = m_rows[i]->input();
    }
    m_services.queries.setBound(notRespondingAfter(m_diskTimer->interval()));
    if (m_services.remoteAnswers != nullptr) {
        m_services.remoteAnswers->setBound(notRespondingAfter(m_diskTimer->interval()));
    }
    RowUpdates updates = (m_disks.*operation)(inputs);
    for (std::size_t i = 0; i < kRows; ++i) {
        m_rows[i]->apply(updates[i]);
        if (updates[i].beep) {
            m_services.beeper.beep(); // each row's beep after its controls, rows in order
        }
    }
    return updates;
}

void MainWindow::updateDriveLists() {
    // Read again also when a mount that did not answer the last read in time has answered.
    if (!m_services.catalog.changed() && !m_services.queries.lateLooksAnswered()) {
        return;
    }
    const std::vector<std::string> drives = m_services.catalog.entries(m_services.queries);
    for (DriveRow* row : m_rows) {
        DriveList* list = row->driveList();
        list->setEntries(drives);
        // A drive kept under its stable name is back once the name leads to a mount again.
        if (list->keepsMissingDrive()) {
            const std::string_view part = drivePart(list->drive());
            if (m_services.catalog.isStableName(part)) {
                if (const std::string at = m_services.catalog.resolve(part); !at.empty()) {
                    list->setDrive(at);
                }
            }
        }
    }
}

} // namespace vistrel
