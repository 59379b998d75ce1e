#include "widgets/gauge_bar.h"

#include "widgets/accessibility.h"

#include <algorithm>

namespace vistrel {
namespace {
// Finer than any bar is wide in pixels, coarse enough that a few bytes more or less do not
// repaint the bar.
constexpr std::int64_t kSteps = 10000;
} // namespace

GaugeBar::GaugeBar(QWidget* parent) : QProgressBar(parent) {
    installAccessibility();
    setTextVisible(false);
    setRange(0, m_steps);
    setValue(0);
}

void GaugeBar::setMax(std::int64_t max) {
    if (max == m_max) {
        return;
    }
    m_max = max;
    // A range of 0..0 would make QProgressBar show a busy animation; an empty bar is meant.
    const int steps = static_cast<int>(std::clamp<std::int64_t>(max, 1, kSteps));
    if (steps != m_steps) {
        m_steps = steps;
        setRange(0, steps);
    }
    applyPosition();
}

void GaugeBar::setGaugeValue(std::int64_t value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    applyPosition();
}

void GaugeBar::applyPosition() {
    int position = 0;
    if (m_max > 0) {
        const std::int64_t v = std::clamp<std::int64_t>(m_value, 0, m_max);
        // The product fits in 64 bits only for ranges below 2^63 / kSteps (922 TB); above that
        // scale in floating point.
        position =
            m_max <= INT64_MAX / kSteps
                ? static_cast<int>(v * m_steps / m_max)
                : static_cast<int>(static_cast<double>(v) / static_cast<double>(m_max) * m_steps);
    }
    setValue(position); // QProgressBar ignores an unchanged value, so nothing repaints then
}

} // namespace vistrel
