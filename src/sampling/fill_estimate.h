#pragma once

#include "platform/disk_space.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vistrel {

// When one drive row's drive will be full, from the bytes in use of its recent samples: a
// least-squares line through the last 10 minutes of them (or all there are since the row last
// started afresh), and the time until what is still available to the user is used at that
// line's rate. The samples live in a fixed ring, so adding one never allocates.
//
// It tells a time only while the drive fills steadily: enough samples over long enough, the
// space in use rising, the samples close to the line (little scatter), the newest of them
// rising at much the rate of the whole, and full within kHorizon. Flat or falling use, a burst
// that has stopped, or samples that scatter too much to say, give none.
class FillEstimate final {
public:
    using Clock = std::chrono::steady_clock;

    // The ring's size: at the window's length, a sample every kSpacing at most is kept.
    static constexpr std::size_t kCapacity = 300;
    static constexpr std::chrono::milliseconds kWindow{10 * 60 * 1000};
    static constexpr std::chrono::milliseconds kSpacing = kWindow / kCapacity;
    // What it takes to say anything: this many samples, over this long at least.
    static constexpr std::size_t kMinimumSamples = 5;
    static constexpr std::chrono::milliseconds kMinimumSpan{10'000};
    // A time further off than this is no warning.
    static constexpr std::chrono::seconds kHorizon{7 * 24 * 3600};

    // A sample of the drive, taken at `at`. A total other than the last sample's (another
    // filesystem mounted there, a volume that grew) or a time before the last sample's starts
    // the estimate afresh from this one.
    void add(Clock::time_point at, const DiskFigures& figures);
    // Forgets every sample: another drive was chosen, or the drive could not be read.
    void reset();

    // How long until the drive is full, while it fills steadily; see above.
    std::optional<std::chrono::seconds> timeToFull() const;

    std::size_t sampleCount() const { return m_count; }

private:
    struct Sample {
        Clock::time_point at;
        std::int64_t used = 0;
    };

    const Sample& sample(std::size_t i) const { return m_ring[(m_first + i) % kCapacity]; }
    Sample& sample(std::size_t i) { return m_ring[(m_first + i) % kCapacity]; }
    // The slope (bytes per second) and coefficient of determination of the line through the
    // samples from `from` to the newest; none where they do not rise or lie all at one time.
    struct Line {
        double bytesPerSecond = 0;
        double determination = 0;
    };
    std::optional<Line> fit(std::size_t from) const;

    std::array<Sample, kCapacity> m_ring{};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    std::int64_t m_total = -1;
    std::int64_t m_available = 0;
};

} // namespace vistrel
