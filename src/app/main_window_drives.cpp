// The four drive rows: the refresh, the disk sample and the alarm.
#include "app/main_window.h"

#include "platform/host.h"
#include "platform/stored_drive.h"
#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/sample_timer.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vistrel {

void MainWindow::refreshDriveRows() {
    showDriveRows(&DiskSampler::refresh);
}

void MainWindow::sampleDisks() {
    const RowUpdates updates = showDriveRows(&DiskSampler::tick);
    const bool alarmStarted = std::any_of(updates.begin(), updates.end(),
                                          [](const RowUpdate& row) { return row.alarmStarted; });
    // A ticked row whose alarm starts sends its notice; one whose alarm ended withdraws it.
    for (std::size_t i = 0; i < kDriveRowCount; ++i) {
        const RowInput input = m_drives->rows()[i]->input();
        const RowUpdate& update = updates[i];
        m_notices.tick(static_cast<int>(i),
                       RowAlarm{input.driveText, input.beepBox, update.alarm, update.alarmStarted,
                                update.figures, update.timeLeft});
    }
    if (alarmStarted && !isActiveWindow()) {
        QApplication::alert(this); // once per start of an alarm, not on every tick
    }
}

RowUpdates
MainWindow::showDriveRows(const RowUpdates& (DiskSampler::*operation)(const RowInputs&)) {
    RowInputs inputs;
    for (std::size_t i = 0; i < kDriveRowCount; ++i) {
        inputs[i] = m_drives->rows()[i]->input();
    }
    m_services.queries.setBound(notRespondingAfter(m_diskTimer->interval()));
    if (m_services.remoteAnswers != nullptr) {
        m_services.remoteAnswers->setBound(notRespondingAfter(m_diskTimer->interval()));
    }
    const RowUpdates& updates = (m_disks.*operation)(inputs);
    for (std::size_t i = 0; i < kDriveRowCount; ++i) {
        m_drives->rows()[i]->apply(updates[i]);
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
    for (int number = 1; number <= kDriveRowCount; ++number) {
        DriveList* list = row(number).driveList();
        list->setEntries(drives);
        // A drive kept under its stable name is back once the name leads to a mount again.
        if (list->keepsMissingDrive() &&
            m_services.catalog.isStableName(drivePart(list->drive()))) {
            selectStoredDrive(number, list->drive());
        }
    }
}

void MainWindow::selectStoredDrive(int row, const std::string& text) {
    DriveList* list = this->row(row).driveList();
    const StoredDrive place = placeStoredDrive(m_services.catalog, text);
    if (place.way == StoredDrive::Way::Damaged) {
        throw std::invalid_argument("no drive " + quotedText(text) + " on this system");
    }
    if (place.way == StoredDrive::Way::Found && list->lists(place.drive)) {
        list->setDrive(place.drive);
        if (!place.alsoNamed.empty()) {
            // The disk watched may not be the one meant: say which it is, and what else fits,
            // at the start and in the row's own words.
            std::string others;
            for (const std::string& other : place.alsoNamed) {
                others += (others.empty() ? "" : ", ") + quotedText(host::drivePath(other));
            }
            const std::string label(drivePart(text));
            const char* verb = place.alsoNamed.size() == 1 ? "has" : "have";
            std::fprintf(stderr,
                         "vistrel: the drive of row %d, stored as %s, is watched at %s; its label "
                         "is not unique: %s %s it too\n",
                         row, quotedText(label).c_str(),
                         quotedText(host::drivePath(place.drive)).c_str(), others.c_str(), verb);
            this->row(row).setDriveNote("stored as " + quotedText(label) + ", watched at " +
                                        quotedText(host::drivePath(place.drive)) +
                                        "; the label is not unique: " + others + " " + verb +
                                        " it too");
        }
    } else if (list->drive() != text) {
        // Not there now, or a drive of the other system: its row reads n/a, the save writes it
        // back, and the rest of the settings hold.
        list->setDriveOrKeep(text);
    }
}

} // namespace vistrel
