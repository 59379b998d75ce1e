#pragma once

#include "platform/disk_space.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vistrel {

// When one drive row's drive will be full, from the bytes in use of its recent samples: the
// time until what is still available to the user is used at the rate of its current fill. The
// samples (the last 10 minutes of them, or all there are since the row last started afresh)
// live in a fixed ring, so adding one never allocates, and nothing is allocated to estimate.
//
// The current fill is the longest run of the newest samples that rises steadily: its samples
// close to a least-squares line, and its newest half, quarter, eighth... (down to parts that
// hold a few rises) each rising at much the rate of the rest of the run; its line's rate is
// the fill's. Whatever came before it (a still spell, a clean-up, a fill at another rate)
// counts for nothing, so a change shows within a few samples: a run that takes in a change of
// rate, except within a few percent of either end, no longer rises steadily, and the shorter
// one after the change does. A steady fill's run is the whole ring; finding the run walks the
// ring once and then the runs from the longest down.
//
// It tells a time only while the drive fills: a run of enough samples over long enough, the
// used bytes risen since a few of its own gaps between rises at most, something still
// available, full within kHorizon, and not already full at that rate since the last rise (the
// user's writes failing short of the last byte). Flat or falling use, a burst that has
// stopped, or samples that scatter too much to say, give none.
class FillEstimate final {
public:
    using Clock = std::chrono::steady_clock;

    // The ring's size: at the window's length, a sample every kSpacing at most is kept.
    static constexpr std::size_t kCapacity = 300;
    static constexpr std::chrono::milliseconds kWindow{10 * 60 * 1000};
    static constexpr std::chrono::milliseconds kSpacing = kWindow / kCapacity;
    // What it takes to say anything: a run of this many samples, over this long at least.
    static constexpr std::size_t kMinimumSamples = 6;
    static constexpr std::chrono::milliseconds kMinimumSpan{10'000};
    // A time further off than this is no warning.
    static constexpr std::chrono::seconds kHorizon{7 * 24 * 3600};

    // A sample of the drive, taken at `at`. A total other than the last sample's (another
    // filesystem mounted there, a volume that grew) or a time before the last sample's starts
    // the estimate afresh from this one.
    void add(Clock::time_point at, const DiskFigures& figures);
    // Forgets every sample: another drive was chosen, or the drive could not be read.
    void reset();

    // How long until the drive is full, while it fills; see above.
    std::optional<std::chrono::seconds> timeToFull() const;
    // The same from a rate that another source measured (a server's history): how long until
    // `availableBytes` are gone at `availablePerSecond` (negative while the drive fills); none
    // where it does not fill, or is full further off than kHorizon.
    static std::optional<std::chrono::seconds> timeToFullAt(double availableBytes,
                                                            double availablePerSecond);

    std::size_t sampleCount() const { return m_count; }

private:
    struct Sample {
        Clock::time_point at;
        std::int64_t used = 0;
    };

    const Sample& sample(std::size_t i) const { return m_ring[(m_first + i) % kCapacity]; }
    Sample& sample(std::size_t i) { return m_ring[(m_first + i) % kCapacity]; }

    std::array<Sample, kCapacity> m_ring{};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    std::int64_t m_total = -1;
    std::int64_t m_available = 0;
    // The bytes in use of the last sample told (kept or not), and when they last rose.
    std::int64_t m_lastUsed = 0;
    std::optional<Clock::time_point> m_lastRise;
};

} // namespace vistrel
