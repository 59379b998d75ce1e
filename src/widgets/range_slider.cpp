/*
 * Maps a 64-bit value onto the int positions of a QSlider and back. The exact value lives in
 * m_value and the thumb is only a view of it: setters write m_value and then place the thumb with
 * m_applying set, while a thumb move made without that flag goes through onPositionChanged(),
 * which overwrites m_value and emits the signal.
 */
#include "widgets/range_slider.h"

#include "widgets/accessibility.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vistrel {

RangeSlider::RangeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    installAccessibility();
    setTickPosition(QSlider::TicksBelow);
    setRange(0, static_cast<int>(m_max));
    setSteps(m_small, m_large);
    setTickEvery(m_tickEvery);
    connect(this, &QSlider::valueChanged, this, &RangeSlider::onPositionChanged);
}

int RangeSlider::positionOf(std::int64_t value) const {
    const std::int64_t v = std::clamp<std::int64_t>(value, 0, m_max);
    if (m_max <= kPositions) {
        return static_cast<int>(v);
    }
    // With a maximum of 1000000, the value 250030 gives position 2500, which valueAt() turns back
    // into 250000; reading the value from the thumb would lose the 30.
    return static_cast<int>(
        std::llround(static_cast<double>(v) / static_cast<double>(m_max) * kPositions));
}

std::int64_t RangeSlider::valueAt(int position) const {
    if (m_max <= kPositions) {
        return position;
    }
    // The end returns the maximum itself, as a double cannot hold every 64-bit figure.
    if (position >= kPositions) {
        return m_max;
    }
    return std::llround(static_cast<double>(position) / kPositions * static_cast<double>(m_max));
}

void RangeSlider::setMax(std::int64_t max) {
    max = std::max<std::int64_t>(max, 0);
    if (max == m_max) {
        return;
    }
    m_max = max;
    // The threshold is the user's (or the file's) and stays as it is: a smaller drive, even one
    // seen only for a moment at a watched path, only moves the thumb to the end of the range.
    m_applying = true;
    // A shorter range can make QSlider pull its position in and emit valueChanged; the flag keeps
    // that from overwriting the threshold.
    setRange(0, static_cast<int>(std::min(m_max, kPositions)));
    m_applying = false;
    // Steps and ticks are scaled by the maximum, so they are worked out again from the stored
    // units.
    setSteps(m_small, m_large);
    setTickEvery(m_tickEvery);
    applyPosition();
}

void RangeSlider::setThreshold(std::int64_t value) {
    if (value < 0) {
        throw std::invalid_argument("invalid threshold " + std::to_string(value) +
                                    ": a threshold cannot be negative");
    }
    m_value = value;
    applyPosition();
}

void RangeSlider::moveThreshold(std::int64_t value) {
    setThreshold(value);
    // Emitted here because setThreshold() moves the thumb silently; it comes even when the value
    // is unchanged.
    Q_EMIT thresholdMoved(m_value);
}

void RangeSlider::setSteps(std::int64_t small, std::int64_t large) {
    m_small = std::max<std::int64_t>(small, 1);
    m_large = std::max<std::int64_t>(large, 1);
    const auto toPositions = [this](std::int64_t units) {
        if (m_max <= kPositions) {
            return static_cast<int>(std::min(units, kPositions));
        }
        // A step too small for the scale would round to 0 and the keys would not move the thumb.
        return std::max(1, positionOf(units));
    };
    setSingleStep(toPositions(m_small));
    setPageStep(toPositions(m_large));
}

void RangeSlider::setTickEvery(std::int64_t units) {
    m_tickEvery = std::max<std::int64_t>(units, 1);
    setTickInterval(m_max <= kPositions ? static_cast<int>(std::min(m_tickEvery, kPositions))
                                        : std::max(1, positionOf(m_tickEvery)));
}

void RangeSlider::applyPosition() {
    m_applying = true;
    setValue(positionOf(m_value));
    m_applying = false;
}

void RangeSlider::onPositionChanged(int position) {
    if (m_applying) {
        return;
    }
    m_value = valueAt(position);
    Q_EMIT thresholdMoved(m_value);
}

} // namespace vistrel
