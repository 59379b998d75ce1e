// The four drive rows: the refresh, the disk sample and the alarm.
#include "app/main_window.h"

#include "settings/drive_text.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/sample_timer.h"

#include <QApplication>

namespace vistrel {

void MainWindow::refreshDriveRows() {
    std::array<RowInput, kRows> inputs;
    for (std::size_t i = 0; i < kRows; ++i) {
        inputs[i] = m_rows[i]->input();
    }
    m_services.queries.setBound(notRespondingAfter(m_diskTimer->interval()));
    const RowUpdates updates = m_disks.refresh(inputs);
    for (std::size_t i = 0; i < kRows; ++i) {
        applyRow(*m_rows[i], updates[i]);
    }
}

void MainWindow::sampleDisks() {
    std::array<RowInput, kRows> inputs;
    for (std::size_t i = 0; i < kRows; ++i) {
        inputs[i] = m_rows[i]->input();
    }
    m_services.queries.setBound(notRespondingAfter(m_diskTimer->interval()));
    const RowUpdates updates = m_disks.tick(inputs);
    bool alarmStarted = false;
    for (std::size_t i = 0; i < kRows; ++i) {
        const RowUpdate& update = updates[i];
        applyRow(*m_rows[i], update);
        alarmStarted = alarmStarted || update.alarmStarted;
        m_notices.tick(static_cast<int>(i),
                       RowAlarm{inputs[i].driveText, inputs[i].beepBox, update.alarm,
                                update.alarmStarted, update.figures, update.timeLeft});
    }
    if (alarmStarted && !isActiveWindow()) {
        QApplication::alert(this); // once per start of an alarm, not on every tick
    }
}

void MainWindow::applyRow(DriveRow& row, const RowUpdate& update) {
    row.apply(update);
    if (update.beep) {
        m_services.beeper.beep(); // each row's beep after its controls, rows in order
    }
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
