#pragma once

#include <cstdint>

namespace vistrel {

// The five memory figures the gauges are drawn from, in bytes (load in percent).
struct MemoryStatus {
    std::int64_t memoryLoad = 0; // 0 to 100
    std::int64_t totalPhys = 0;
    std::int64_t availPhys = 0;
    std::int64_t totalPageFile = 0;
    std::int64_t availPageFile = 0;
};

// One memory query fills the whole status. It gives false when the host could not be read
// this time (the caller keeps what it showed before).
class MemorySource {
public:
    virtual ~MemorySource() = default;
    virtual bool query(MemoryStatus& out) = 0;
};

} // namespace vistrel
