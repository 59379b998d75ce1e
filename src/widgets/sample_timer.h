#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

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
    bool isRunning() const { return m_pace ? m_interval > 0 : m_timer.isActive(); }

    // Leaves the pacing to `pace` (the memory watch's thread): setInterval() hands it each
    // interval instead of running the timer here, and the pacer makes the ticks with tickSoon().
    void setPacer(std::function<void(int ms)> pace);
    // A tick on the timer's own thread, at its next pass of the event loop; any thread may ask.
    void tickSoon();

Q_SIGNALS:
    void tick();
    // setInterval() gave it another interval.
    void intervalChanged(int ms);

private:
    QTimer m_timer;
    std::function<void(int ms)> m_pace;
    int m_interval = 0;
};

} // namespace vistrel
