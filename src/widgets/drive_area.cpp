/*
 * Builds the drive rows on the client widget and passes requests for the whole area to each.
 * Changes come up through two signals that don't say which row sent them. For a large font,
 * roomForFont measures and layOut then gives every row the same answer.
 */
#include "widgets/drive_area.h"

#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/range_slider.h"

#include <QCheckBox>
#include <QPixmap>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace vistrel {

DriveArea::DriveArea(QWidget& client, const std::string& groupSeparator,
                     const std::function<bool()>& paused, QObject* parent)
    : QObject(parent) {
    const QPixmap speaker(QStringLiteral(":/icons/speaker-32.png"));
    int number = 1;
    for (DriveRow*& row : m_rows) {
        row = new DriveRow(number++, client, speaker, groupSeparator, this);
        row->setPausedWhen(paused);
        connect(row, &DriveRow::driveChanged, this, &DriveArea::driveChanged);
        connect(row->thresholdSlider(), &RangeSlider::thresholdMoved, this,
                &DriveArea::controlChanged);
        connect(row->beepBox(), &QCheckBox::stateChanged, this, &DriveArea::controlChanged);
    }
    // The focus order of the design; labels and bars take no focus.
    QWidget* previous = nullptr;
    // `previous` lives across the three loops below, so the last drive list leads on to the first
    // slider.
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

QSize DriveArea::roomForFont() const {
    QSize room(0, 0);
    for (const DriveRow* row : m_rows) {
        // Width and height grow separately: needs of 20x0 and 5x4 give 20x4.
        room = room.expandedTo(row->driveList()->roomForFont(DriveList::designSize()));
    }
    return room;
}

// Puts bars and sliders back at their design width, so stretchTo must come after it.
void DriveArea::layOut(QSize room) {
    for (DriveRow* row : m_rows) {
        row->layOut(room);
    }
}

void DriveArea::stretchTo(int width) {
    for (DriveRow* row : m_rows) {
        row->stretchTo(width);
    }
}

DriveRow& DriveArea::row(int number) const {
    // Rows count from 1: 0 must be refused before the subtraction below turns it into a huge
    // index.
    if (number < 1 || number > kDriveRowCount) {
        throw std::out_of_range("no drive row " + std::to_string(number));
    }
    return *m_rows[static_cast<std::size_t>(number - 1)];
}

} // namespace vistrel
