#pragma once

#include "platform/memory_status.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vistrel::test {

// The host's memory status, as a test sets it: figures a real machine does not give on demand.
// The memory watch's thread may query it while the test changes it through set(); the fields
// are set directly only while no thread queries (the memory rate is 0). Counts its queries.
class FakeMemory final : public MemorySource {
public:
    FakeMemory() = default;
    explicit FakeMemory(const MemoryStatus& start) : status(start) {}
    // Answers one query from each status of the script in turn (a query that fails where it
    // has none), then from `status`: a second query within a tick would show other figures.
    explicit FakeMemory(std::vector<std::optional<MemoryStatus>> script)
        : m_script(std::move(script)) {}

    MemoryStatus status{37, 16318464, 4000000, 40000000, 30000000};
    bool fail = false;
    std::atomic<int> queries{0};

    void set(std::int64_t availPhys, bool failing = false) {
        std::lock_guard lock(m_gate);
        status.availPhys = availPhys;
        fail = failing;
    }
    bool query(MemoryStatus& out) override {
        std::lock_guard lock(m_gate);
        const auto turn = static_cast<std::size_t>(queries++);
        if (turn < m_script.size()) {
            if (!m_script[turn]) {
                return false;
            }
            out = *m_script[turn];
            return true;
        }
        if (fail) {
            return false;
        }
        out = status;
        return true;
    }

private:
    std::mutex m_gate;
    std::vector<std::optional<MemoryStatus>> m_script;
};

} // namespace vistrel::test
