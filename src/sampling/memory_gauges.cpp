/*
 * Turns memory status queries into bar values: the totals once for the ranges, then a reading per
 * sample that carries a new total only where it differs from the range passed in.
 */
#include "sampling/memory_gauges.h"

#include "settings/number_text.h"

namespace vistrel {

MemoryTotals takeMemoryTotals(MemorySource& source) {
    MemoryTotals totals;
    MemoryStatus status;
    if (source.query(status)) {
        totals.physKnown = true;
        totals.physTotal = status.totalPhys;
        totals.pageFileKnown = true;
        totals.pageFileTotal = status.totalPageFile;
    }
    return totals;
}

// Integer division drops any part of a kibibyte, so 2047 bytes count as 1.
std::string memoryTotalCaption(std::int64_t bytes) {
    return numberText(bytes / 1024) + " k";
}

MemoryReading sampleMemory(MemorySource& source, std::int64_t physRange,
                           std::int64_t pageFileRange) {
    MemoryReading reading;
    MemoryStatus status;
    if (!source.query(status)) {
        return reading;
    }
    reading.loadKnown = true;
    reading.load = status.memoryLoad;
    reading.physKnown = true;
    if (status.totalPhys != physRange) {
        reading.newPhysTotal = status.totalPhys;
    }
    // Counted against the fresh total, not physRange: range 1000, total 1200 and 300 available
    // give newPhysTotal 1200 and 900 in use.
    reading.physInUse = status.totalPhys - status.availPhys;
    reading.pageFileKnown = true;
    if (status.totalPageFile != pageFileRange) {
        reading.newPageFileTotal = status.totalPageFile;
    }
    reading.pageFileInUse = status.totalPageFile - status.availPageFile;
    return reading;
}

} // namespace vistrel
