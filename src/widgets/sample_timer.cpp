#include "widgets/sample_timer.h"

#include <stdexcept>
#include <string>

namespace vistrel {

SampleTimer::SampleTimer(QObject* parent) : QObject(parent) {
    // Precise: a 25 ms memory interval should not drift by the coarse timer's 5 %.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SampleTimer::tick);
}

void SampleTimer::setInterval(int ms) {
    if (ms < 0) {
        throw std::invalid_argument("invalid timer interval " + std::to_string(ms) +
                                    " ms: an interval cannot be negative");
    }
    if (ms == m_interval) {
        return;
    }
    m_interval = ms;
    if (ms == 0) {
        m_timer.stop();
    } else {
        m_timer.start(ms);
    }
    Q_EMIT intervalChanged(ms);
}

} // namespace vistrel
