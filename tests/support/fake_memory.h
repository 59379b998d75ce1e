#pragma once

#include "platform/memory_status.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vistrel::test {

// The memory watch's thread reads it while the memory rate runs; a test sets the fields while
// the rate is 0, or through change().
class FakeMemory final : public MemorySource {
public:
    MemoryStatus status{37, 16318464, 4000000, 40000000, 30000000};
    bool fail = false;
    std::atomic<int> queries{0};
    void change(std::int64_t availPhys) {
        std::lock_guard lock(m_gate);
        status.availPhys = availPhys;
    }
    bool query(MemoryStatus& out) override {
        std::lock_guard lock(m_gate);
        ++queries;
        if (fail) {
            return false;
        }
        out = status;
        return true;
    }

private:
    std::mutex m_gate;
};

} // namespace vistrel::test
