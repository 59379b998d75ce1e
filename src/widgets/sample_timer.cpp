#include "widgets/sample_timer.h"

#include <stdexcept>
#include <string>
#include <utility>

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
    if (m_pace) {
        m_pace(ms); // first: a pacer that cannot start leaves the interval as it was
    } else if (ms == 0) {
        m_timer.stop();
    } else {
        m_timer.start(ms);
    }
    m_interval = ms;
    Q_EMIT intervalChanged(ms);
}

void SampleTimer::setPacer(std::function<void(int ms)> pace) {
    m_timer.stop();
    m_pace = std::move(pace);
    if (m_pace) {
        m_pace(m_interval);
    } else if (m_interval > 0) {
        m_timer.start(m_interval);
    }
}

void SampleTimer::tickSoon() {
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT tick(); }, Qt::QueuedConnection);
}

} // namespace vistrel
