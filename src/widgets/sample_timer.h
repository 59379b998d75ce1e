#pragma once

#include <QObject>
#include <QTimer>

namespace vistrel {

// A timer whose interval 0 means "not firing"; a QTimer at 0 would fire on every pass of the
// event loop.
class SampleTimer final : public QObject {
    Q_OBJECT
public:
    explicit SampleTimer(QObject* parent = nullptr);

    // Milliseconds between ticks; 0 stops the timer. A negative interval is refused.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void tick();
    // setInterval() gave it another interval.
    void intervalChanged(int ms);

private:
    QTimer m_timer;
    int m_interval = 0;
};

} // namespace vistrel
