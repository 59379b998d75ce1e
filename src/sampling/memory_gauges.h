#pragma once

#include "platform/memory_status.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vistrel {

// What the memory area shows, decided from the platform's figures; the window applies it.

// The totals taken at start; they become the ranges of the physical and page-file bars.
struct MemoryTotals {
    bool physKnown = false;
    bool pageFileKnown = false;
    std::int64_t physTotal = 0;
    std::int64_t pageFileTotal = 0;
};

// One query gives both totals, so they come from the same moment.
MemoryTotals takeMemoryTotals(MemorySource& source);

// The caption beside "of": the total in kibibytes, so the figure agrees with its " k".
std::string memoryTotalCaption(std::int64_t bytes);

// One tick's values for the three bars. When the query fails no figure is known, and the bars
// keep what they showed. A total that differs from its bar's range (swap added or taken off,
// memory plugged in, a balloon driver) comes with the reading: the bar takes it as its range
// and its caption before the value, which is counted against it.
struct MemoryReading {
    bool loadKnown = false;
    bool physKnown = false;
    bool pageFileKnown = false;
    std::int64_t load = 0;          // percent, for the load bar
    std::int64_t physInUse = 0;     // physical bar: its range less what is available now
    std::int64_t pageFileInUse = 0; // virtual bar: the same against the page file
    std::optional<std::int64_t> newPhysTotal;
    std::optional<std::int64_t> newPageFileTotal;
};

// One query per tick feeds all three bars: the load, the physical and the page-file figures
// come from one snapshot (the host's status is read once, at a third of the cost of reading
// it per figure), each with the total it is counted against. The ranges are the bars' own.
MemoryReading sampleMemory(MemorySource& source, std::int64_t physRange,
                           std::int64_t pageFileRange);

} // namespace vistrel
