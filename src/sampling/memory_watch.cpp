#include "sampling/memory_watch.h"

#include "platform/host.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace vistrel {
namespace {

bool sameStatus(const MemoryStatus& a, const MemoryStatus& b) {
    return a.memoryLoad == b.memoryLoad && a.totalPhys == b.totalPhys &&
           a.availPhys == b.availPhys && a.totalPageFile == b.totalPageFile &&
           a.availPageFile == b.availPageFile;
}

std::int64_t systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

struct MemoryWatch::State {
    State(MemorySource& source, std::function<void()> onChange)
        : host(source), changed(std::move(onChange)) {}

    MemorySource& host;
    const std::function<void()> changed;

    std::mutex reading; // the host is read by one side at a time

    std::mutex mutex; // guards what follows
    std::condition_variable wake;
    int interval = 0;
    bool restarted = false; // the interval changed: the next reading is one interval from now
    bool ending = false;
    bool fresh = false;  // the first reading of a start is always told, so the gauges get it
    bool told = false;   // `changed` ran and the window has not read since
    MemoryStatus newest; // while told: the newest reading, which the window takes
    bool shownKnown = false;
    MemoryStatus shown; // what the window last read
    std::optional<std::int64_t> lastReading;
};

MemoryWatch::MemoryWatch(MemorySource& host, std::function<void()> changed)
    : m_state(std::make_unique<State>(host, std::move(changed))) {}

MemoryWatch::~MemoryWatch() {
    halt();
}

void MemoryWatch::setInterval(int ms) {
    if (ms < 0) {
        throw std::invalid_argument("invalid memory interval " + std::to_string(ms) +
                                    " ms: an interval cannot be negative");
    }
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.ending || ms == s.interval) {
            return;
        }
        if (s.interval == 0) {
            s.fresh = true;
            s.told = false;
            host::holdFineWaits();
        } else if (ms == 0) {
            host::releaseFineWaits();
        }
        s.interval = ms;
        s.restarted = true;
    }
    s.wake.notify_one();
    if (ms > 0 && !m_thread.joinable()) {
        try {
            m_thread = std::thread(&MemoryWatch::run, std::ref(s));
        } catch (const std::system_error& e) {
            std::lock_guard lock(s.mutex);
            s.interval = 0;
            host::releaseFineWaits();
            throw std::runtime_error(
                std::string("memory cannot be sampled: no thread to read it (") + e.what() + ")");
        }
    }
}

int MemoryWatch::interval() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->interval;
}

bool MemoryWatch::query(MemoryStatus& out) {
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.told) {
            s.told = false;
            out = s.shown = s.newest;
            s.shownKnown = true;
            return true;
        }
    }
    bool ok = false;
    {
        std::lock_guard reading(s.reading);
        ok = s.host.query(out);
    }
    std::lock_guard lock(s.mutex);
    if (ok) {
        s.shown = out;
        s.shownKnown = true;
    }
    return ok;
}

std::optional<std::int64_t> MemoryWatch::lastReading() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lastReading;
}

void MemoryWatch::halt() {
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->ending && m_state->interval > 0) {
            host::releaseFineWaits();
        }
        m_state->ending = true;
    }
    m_state->wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void MemoryWatch::run(State& s) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(s.mutex);
    Clock::time_point next;
    const auto interrupted = [&s] { return s.ending || s.restarted; };
    while (!s.ending) {
        if (s.restarted) {
            s.restarted = false;
            next = Clock::now() + std::chrono::milliseconds(s.interval);
        }
        if (s.interval == 0) {
            s.wake.wait(lock, interrupted);
            continue;
        }
        if (s.wake.wait_until(lock, next, interrupted)) {
            continue;
        }
        // As a precise timer does: the next reading one interval on, or one interval from now
        // when this one came late.
        const auto interval = std::chrono::milliseconds(s.interval);
        next += interval;
        if (const auto now = Clock::now(); next < now) {
            next = now + interval;
        }
        lock.unlock();
        MemoryStatus status;
        bool ok = false;
        {
            std::lock_guard reading(s.reading);
            ok = s.host.query(status);
        }
        const std::int64_t at = systemMilliseconds();
        lock.lock();
        s.lastReading = at;
        // A failed reading changes nothing shown; the next good one is compared as usual. A
        // reading under way while the rate changed is dropped: none is taken after a stop.
        if (!ok || s.ending || s.restarted) {
            continue;
        }
        if (s.told) {
            s.newest = status; // the window, when it comes, takes the newest
        } else if (s.fresh || !s.shownKnown || !sameStatus(status, s.shown)) {
            s.newest = status;
            s.fresh = false;
            s.told = true;
            lock.unlock();
            s.changed();
            lock.lock();
        }
    }
}

} // namespace vistrel
