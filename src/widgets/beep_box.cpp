/*
 * Maps the values 0, 1 and 2 to check states and back, so that a value set reads back the same,
 * while clicks move between clear and ticked alone.
 */
#include "widgets/beep_box.h"

#include <stdexcept>
#include <string>

namespace vistrel {

BeepBox::BeepBox(QWidget* parent) : QCheckBox(parent) {}

void BeepBox::setBoxValue(std::int16_t value) {
    switch (value) {
    case 0:
        setCheckState(Qt::Unchecked);
        break;
    case 1:
        setCheckState(Qt::Checked);
        break;
    case 2:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        // Thrown before any state is set, so the box keeps its former value.
        throw std::invalid_argument("invalid beep box value " + std::to_string(value) +
                                    ": 0, 1 or 2 expected");
    }
}

std::int16_t BeepBox::boxValue() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void BeepBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // Setting the greyed state turns tristate on in Qt; this turns it off again once a click has
    // left that state.
    setTristate(false);
}

} // namespace vistrel
