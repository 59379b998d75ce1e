// The four drive rows: the refresh, the disk sample and the alarm, applied to the controls.
#include "app/main_window.h"

#include "platform/qt/beep_box.h"
#include "platform/qt/drive_list.h"
#include "platform/qt/gauge_bar.h"
#include "platform/qt/range_slider.h"
#include "sampling/threshold_text.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>

namespace vistrel {

void MainWindow::refreshDriveRows() {
    std::array<std::string_view, kRows> views;
    for (std::size_t i = 0; i < kRows; ++i) {
        views[i] = m_rows[i].drive->drive();
    }
    const RowUpdates updates = m_disks.refresh(views);
    for (int i = 1; i <= kRows; ++i) {
        applyRow(i, updates[static_cast<std::size_t>(i - 1)]);
    }
}

void MainWindow::sampleDisks() {
    std::array<RowInput, kRows> inputs;
    for (std::size_t i = 0; i < kRows; ++i) {
        inputs[i] = {m_rows[i].drive->drive(), m_rows[i].slider->threshold(),
                     m_rows[i].check->boxValue()};
    }
    const RowUpdates updates = m_disks.tick(inputs);
    bool alarmStarted = false;
    for (int i = 1; i <= kRows; ++i) {
        const RowUpdate& u = updates[static_cast<std::size_t>(i - 1)];
        applyRow(i, u);
        alarmStarted = alarmStarted || u.alarmStarted;
    }
    if (alarmStarted && !isActiveWindow()) {
        QApplication::alert(this); // once per start of an alarm, not on every tick
    }
}

void MainWindow::updateDriveLists() {
    if (!m_services.catalog.changed()) {
        return;
    }
    const std::vector<std::string> drives = m_services.catalog.entries();
    for (DriveRowControls& r : m_rows) {
        r.drive->setEntries(drives);
        // A drive kept under its stable name is back once the name leads to a mount again.
        if (r.drive->keepsMissingDrive()) {
            const std::string part = DriveList::drivePart(r.drive->drive());
            if (m_services.catalog.isStableName(part)) {
                if (const std::string at = m_services.catalog.resolve(part); !at.empty()) {
                    r.drive->setDrive(at);
                }
            }
        }
    }
}

void MainWindow::applyRow(int row, const RowUpdate& u) {
    DriveRowControls& r = rowAt(row);
    if (u.barMax) {
        r.bar->setMax(*u.barMax);
    }
    r.bar->setGaugeValue(u.barValue);
    if (u.sliderMax && *u.sliderMax != r.slider->max()) {
        r.slider->setMax(*u.sliderMax);
        r.slider->setSteps(smallStep(*u.sliderMax), largeStep(*u.sliderMax));
        r.slider->setTickEvery(std::max<std::int64_t>(1, *u.sliderMax / 10));
        describeThresholdOf(row, false);
    }
    if (u.used) {
        r.availDiskSpace->setText(QString::fromStdString(figureText(*u.used, m_groupSeparator)));
    }
    if (u.total) {
        r.totalDiskSpace->setText(QString::fromStdString(figureText(*u.total, m_groupSeparator)));
    }
    if (u.colour) {
        setFigureColour(r.availDiskSpace, *u.colour);
        setFigureColour(r.totalDiskSpace, *u.colour);
    }
    if (u.beep) {
        m_services.beeper.beep();
    }
}

void MainWindow::setFigureColour(QLabel* label, FigureColour colour) {
    const QColor wanted = colour == FigureColour::Red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    if (label->palette().color(QPalette::WindowText) == wanted &&
        label->testAttribute(Qt::WA_SetPalette)) {
        return; // unchanged: no repaint
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, wanted);
    label->setPalette(p);
}

void MainWindow::describeThresholdOf(int row, bool showNow) {
    RangeSlider* slider = rowAt(row).slider;
    const QString text = QString::fromStdString(
        describeThreshold(slider->threshold(), slider->max() > 10 ? slider->max() : 0,
                          m_groupSeparator, QLocale().decimalPoint().toStdString()));
    slider->setToolTip(text);
    slider->setAccessibleDescription(text);
    if (showNow) {
        QToolTip::showText(slider->mapToGlobal(QPoint(slider->width() / 2, slider->height())), text,
                           slider);
    }
}

} // namespace vistrel
