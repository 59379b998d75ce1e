#pragma once

#include "platform/memory_status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace vistrel {

// Reads the host's memory status at the memory rate on a thread of its own, and wakes the window
// only when the status differs from what the window last read. A reading costs far less than a
// pass of the window's event loop, and at a short rate the status stays the same for most of
// them: the window then sleeps until a figure moves, and still shows every change as it comes.
//
// The window reads through the watch's MemorySource side: after a change was told it takes the
// watch's newest reading (one reading per sample, as before), otherwise it reads the host at
// once; the watch's thread and the window never read the host at the same time.
class MemoryWatch final : public MemorySource {
public:
    // `changed` runs on the watch's thread: after the first reading of each start, and after a
    // reading that differs from the window's last; then not again until the window reads.
    MemoryWatch(MemorySource& host, std::function<void()> changed);
    // Stops the thread and waits for it (a reading of the host never blocks for long).
    ~MemoryWatch() override;
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // Milliseconds between readings; 0 stops them. The first reading comes one interval after
    // a start, as a timer's first tick does.
    void setInterval(int ms);
    int interval() const;

    // The newest reading when a change was told, else the host read now; what it gives is what
    // the window shows from then on, and what the next readings are compared with.
    bool query(MemoryStatus& out) override;

    // When the host was last read by the watch's thread, in milliseconds since the epoch
    // (system clock); empty before its first reading.
    std::optional<std::int64_t> lastReading() const;

    // Ends the thread for good; no `changed` runs after it returns. For the end of the program.
    void halt();

private:
    struct State;
    static void run(State& state);

    std::unique_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace vistrel
