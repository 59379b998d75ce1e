// The main window's four drive rows, made at their design places in the design's focus order.
#include "app/main_window.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <QPixmap>

#include <stdexcept>
#include <string>

namespace vistrel {

void MainWindow::buildDriveRows(QWidget* client) {
    const QPixmap speaker(QStringLiteral(":/icons/speaker-32.png"));
    int number = 1;
    for (DriveRow*& row : m_rows) {
        row = new DriveRow(number++, *client, speaker, m_groupSeparator, this);
        row->setPausedWhen(
            [this] { return m_diskTimer != nullptr && m_diskTimer->interval() == 0; });
    }
}

void MainWindow::buildTabOrder() {
    // The focus order of the design; labels and bars take no focus.
    QWidget* previous = nullptr;
    const auto next = [&previous](QWidget* w) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    };
    for (const DriveRow* row : m_rows) {
        next(row->driveList());
    }
    for (const DriveRow* row : m_rows) {
        next(row->thresholdSlider());
    }
    for (const DriveRow* row : m_rows) {
        next(row->beepBox());
    }
}

DriveRow& MainWindow::row(int number) const {
    if (number < 1 || number > kRows) {
        throw std::out_of_range("no drive row " + std::to_string(number));
    }
    return *m_rows[static_cast<std::size_t>(number - 1)];
}

} // namespace vistrel
