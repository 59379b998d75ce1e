/*
 * Turns byte counts into the words for gauges and drive rows. The describe functions join amounts
 * from byteAmount with a percentage from share, and both of these round to a scaled integer first
 * and let fixed place the decimal separator. That keeps rounding in one step and the separator the
 * caller's choice. No state is kept between calls.
 */
#include "sampling/usage_text.h"

#include <array>
#include <cmath>

namespace vistrel {

namespace {

// `scaled` holds the number times 10^decimals.
std::string fixed(std::int64_t scaled, int decimals, std::string_view decimalSeparator) {
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) {
        unit *= 10;
    }
    // The remainder loses its leading zeros, so they are put back: 105 with two decimals gives
    // "5", then "05", and so "1.05".
    std::string fraction = std::to_string(scaled % unit);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return std::to_string(scaled / unit) + std::string(decimalSeparator) + fraction;
}

std::string share(std::int64_t part, std::int64_t whole, std::string_view decimalSeparator) {
    // Callers check that the whole is above 0 before dividing by it here. For 1 of 8, 12.5 is
    // scaled to 125 and written "12.5 %".
    const double percent = static_cast<double>(part) * 100 / static_cast<double>(whole);
    return fixed(std::llround(percent * 10), 1, decimalSeparator) + " %";
}

} // namespace

std::string byteAmount(std::int64_t bytes, std::string_view decimalSeparator) {
    static constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    // Starts in KiB to match unit 0; each later division by 1024 moves one unit up.
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    for (;;) {
        const int decimals = value < 10 ? 2 : 1;
        const std::int64_t scaled = std::llround(value * (decimals == 2 ? 100 : 10));
        // Rounded first, so that 1023.96 KiB reads 1.00 MiB and not 1024.0 KiB.
        if (scaled >= 1024 * (decimals == 2 ? 100 : 10) && unit + 1 < kUnits.size()) {
            // The unrounded value is divided, so rounding does not add up: 1023.96 KiB becomes
            // 0.99996 MiB, which scales to 100 and reads "1.00 MiB".
            value /= 1024;
            ++unit;
            continue;
        }
        return fixed(scaled, decimals, decimalSeparator) + " " + kUnits[unit];
    }
}

std::string describeLoad(std::int64_t percent) {
    return std::to_string(percent) + " %";
}

std::string describeMemory(MemoryKind kind, std::int64_t inUse, std::int64_t total,
                           std::string_view decimalSeparator) {
    std::string text = byteAmount(inUse, decimalSeparator) + " of " +
                       byteAmount(total, decimalSeparator) +
                       (kind == MemoryKind::Virtual ? " of RAM and swap together" : "") + " in use";
    if (total > 0) {
        text += " (" + share(inUse, total, decimalSeparator) + ")";
    }
    return text;
}

std::string describeDrive(const DiskFigures& figures, std::string_view decimalSeparator) {
    const std::int64_t used = figures.usedBytes();
    std::string text = byteAmount(used, decimalSeparator) + " in use of " +
                       byteAmount(figures.totalBytes, decimalSeparator);
    if (figures.totalBytes > 0) {
        text += " (" + share(used, figures.totalBytes, decimalSeparator) + ")";
    }
    return text + "; " + byteAmount(figures.availableBytes, decimalSeparator) +
           " available to you, " + byteAmount(figures.freeBytes, decimalSeparator) + " free";
}

} // namespace vistrel
