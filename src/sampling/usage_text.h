#pragma once

#include "platform/disk_space.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The words a gauge or a drive row's figures say when asked (tooltip, accessible description):
// the figures in the units people read. Every amount is in binary units (KiB, MiB, GiB, ...:
// powers of 1024, as `free -h` and `df -h` show them and as the " k" captions count), with
// three significant digits and at least one decimal; shares in percent with one decimal.

// "512 B", "1.40 GiB", "23.5 GiB", "252.0 GiB".
std::string byteAmount(std::int64_t bytes, std::string_view decimalSeparator = ".");

// The load gauge: "5 %".
std::string describeLoad(std::int64_t percent);

// The physical gauge, "1.40 GiB of 23.5 GiB in use (5.9 %)", and the virtual one, which says
// that it counts RAM and swap together. The share is left out while the total is not above 0.
enum class MemoryKind { Physical, Virtual };
std::string describeMemory(MemoryKind kind, std::int64_t inUse, std::int64_t total,
                           std::string_view decimalSeparator = ".");

// A drive row's figures: "23.7 GiB in use of 252.0 GiB (9.4 %); 72.0 GiB available to you,
// 228.3 GiB free". Available is what this user can still write (`df` Avail); free counts the
// space the system keeps for root too.
std::string describeDrive(const DiskFigures& figures, std::string_view decimalSeparator = ".");

} // namespace vistrel
