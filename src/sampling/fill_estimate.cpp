#include "sampling/fill_estimate.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

// How close to its line a run's samples must lie: the share of their spread that the line
// explains. A burst that stopped halfway through a run explains 0.75 at best.
constexpr double kMinimumDetermination = 0.9;
// A run of few samples must fit closer still, as the slope's t statistic asks: six samples
// that scatter at random fit a rising line by chance too often at 0.9 alone (0.99 for six,
// 0.9 from 47 on).
constexpr double kMinimumSlopeT = 20;
// How far the rate of a run's newest part (its newer half, quarter, eighth...) may stray from
// the rest's and still count as one steady fill. A run that takes in a change of rate to k
// times the old one has a part of which at least half is after the change: its rate and the
// rest's differ by (k + 1) / 2 or more, so such a run is steady only where the change lies
// within a few percent of either end. The run after the change is the longest left, and its
// line's rate within 10 % of the new one (a still sixth before a fill slows its line by 7 %).
constexpr double kSteadyRatio = 1.5;
// A fill has stopped when its used bytes have not risen for this many times the mean time
// between rises in its run (a sample interval, for a fill that rises at every sample).
constexpr double kStopGaps = 3;
// The shortest part of a run whose rate is weighed against the rest's, in mean times between
// rises: enough rises in it that a fill in whole blocks is not taken for a change.
constexpr double kPartGaps = 5;

constexpr double kSecondsPerTick =
    static_cast<double>(FillEstimate::Clock::period::num) / FillEstimate::Clock::period::den;

double secondsOf(FillEstimate::Clock::duration d) {
    return static_cast<double>(d.count()) * kSecondsPerTick;
}

// The sums a least-squares line needs, of samples taken relative to the newest: the
// differences are small (at most the window, and what the drive took in it), so the sums lose
// nothing to rounding however large the drive. A part of a run is the difference of two.
// No member initialisers: the search's arrays of them are filled as they are used, not zeroed
// first.
struct Sums {
    double n;
    double t;
    double u;
    double tt;
    double tu;
    double uu;

    void add(double ti, double ui) {
        n += 1;
        t += ti;
        u += ui;
        tt += ti * ti;
        tu += ti * ui;
        uu += ui * ui;
    }
    Sums operator-(const Sums& o) const {
        return Sums{n - o.n, t - o.t, u - o.u, tt - o.tt, tu - o.tu, uu - o.uu};
    }
};

// The slope (bytes per second) and coefficient of determination of the line through the
// samples; none where they do not rise or lie all at one time.
struct Line {
    double bytesPerSecond = 0;
    double determination = 0;
};

std::optional<Line> lineOf(const Sums& s) {
    if (s.n < 2) {
        return std::nullopt;
    }
    const double stt = s.tt - s.t * s.t / s.n;
    const double stu = s.tu - s.t * s.u / s.n;
    const double suu = s.uu - s.u * s.u / s.n;
    if (stt <= 0 || suu <= 0 || stu <= 0) {
        return std::nullopt; // all at one time, flat, or falling
    }
    return Line{stu / stt, std::min(1.0, stu * stu / (stt * suu))};
}

double minimumDetermination(double samples) {
    const double t2 = kMinimumSlopeT * kMinimumSlopeT;
    return std::max(kMinimumDetermination, t2 / (t2 + samples - 2));
}

} // namespace

void FillEstimate::add(Clock::time_point at, const DiskFigures& figures) {
    if (figures.totalBytes != m_total || (m_count > 0 && at < sample(m_count - 1).at)) {
        reset();
        m_total = figures.totalBytes;
    }
    m_available = figures.availableBytes;
    const std::int64_t used = figures.usedBytes();
    if (m_count > 0 && used > m_lastUsed) {
        m_lastRise = at;
    }
    m_lastUsed = used;
    // Samples closer together than kSpacing keep only the newest of them, so that the ring
    // spans the whole window at any disk interval.
    if (m_count >= 2 && sample(m_count - 1).at - sample(m_count - 2).at < kSpacing) {
        sample(m_count - 1) = Sample{at, used};
    } else {
        if (m_count == kCapacity) {
            m_first = (m_first + 1) % kCapacity;
            --m_count;
        }
        sample(m_count) = Sample{at, used};
        ++m_count;
    }
    while (m_count > 0 && at - sample(0).at > kWindow) {
        m_first = (m_first + 1) % kCapacity;
        --m_count;
    }
}

void FillEstimate::reset() {
    m_first = 0;
    m_count = 0;
    m_total = -1;
    m_available = 0;
    m_lastUsed = 0;
    m_lastRise.reset();
}

std::optional<std::chrono::seconds> FillEstimate::timeToFull() const {
    if (m_count < kMinimumSamples || m_available <= 0 || !m_lastRise) {
        return std::nullopt;
    }
    const Sample& newest = sample(m_count - 1);
    // Still for half the ring or more: the newer half of any run is flat. Most drives stand
    // still most of the time: this spares them the search.
    const double still = secondsOf(newest.at - *m_lastRise);
    if (2 * still >= secondsOf(newest.at - sample(0).at)) {
        return std::nullopt;
    }

    // The runs of the newest k samples: their sums by k, and how many times their used bytes
    // rose from one sample to the next.
    std::array<Sums, kCapacity + 1> newestSums;
    std::array<std::size_t, kCapacity + 1> newestRises;
    newestSums[0] = Sums{0, 0, 0, 0, 0, 0};
    newestRises[0] = 0;
    // The ring walked backwards from the newest sample, by index rather than by sample().
    std::size_t index = (m_first + m_count - 1) % kCapacity;
    std::int64_t newerUsed = newest.used;
    for (std::size_t k = 1; k <= m_count; ++k) {
        const Sample& oldest = m_ring[index];
        newestSums[k] = newestSums[k - 1];
        newestSums[k].add(secondsOf(oldest.at - newest.at),
                          static_cast<double>(oldest.used - newest.used));
        newestRises[k] = newestRises[k - 1] + (newerUsed > oldest.used ? 1 : 0);
        newerUsed = oldest.used;
        index = index == 0 ? kCapacity - 1 : index - 1;
    }
    // How many of the newest samples were taken at `from` or after it.
    const auto newestSince = [this](Clock::time_point from) {
        std::size_t low = 0;
        std::size_t high = m_count;
        while (low < high) {
            const std::size_t mid = (low + high + 1) / 2;
            if (sample(m_count - mid).at >= from) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        return low;
    };
    // A run is steady where its newest half, quarter, eighth and so on rise at much the rate
    // of the rest of it, down to parts that should hold a few rises (the half always). The
    // longest steady run is the fill; a steady fill's whole ring passes at once.
    std::optional<Line> run;
    std::size_t runCount = 0;
    for (std::size_t k = m_count; k >= kMinimumSamples && !run; --k) {
        const Clock::duration span = newest.at - sample(m_count - k).at;
        if (span < kMinimumSpan) {
            break;
        }
        const std::optional<Line> whole = lineOf(newestSums[k]);
        if (newestRises[k] == 0 || !whole ||
            whole->determination < minimumDetermination(static_cast<double>(k))) {
            continue;
        }
        const double meanGap = secondsOf(span) / static_cast<double>(newestRises[k]);
        const double shortestPart = std::max(secondsOf(kMinimumSpan) / 2, kPartGaps * meanGap);
        bool steady = true;
        bool weighed = false; // at least one part against the rest
        for (Clock::duration part = span / 2;
             steady && (part == span / 2 || secondsOf(part) >= shortestPart); part /= 2) {
            const std::size_t m = newestSince(newest.at - part);
            if (m < 2 || k - m < 2) {
                continue; // too few samples to say: sparse samples
            }
            const std::optional<Line> newer = lineOf(newestSums[m]);
            const std::optional<Line> older = lineOf(newestSums[k] - newestSums[m]);
            steady = newer && older &&
                     newer->bytesPerSecond <= kSteadyRatio * older->bytesPerSecond &&
                     older->bytesPerSecond <= kSteadyRatio * newer->bytesPerSecond;
            weighed = true;
        }
        if (steady && weighed) {
            run = whole;
            runCount = k;
        }
    }
    if (!run) {
        return std::nullopt;
    }

    // Stopped: not risen for a few of the run's own gaps between rises.
    const double runSeconds = secondsOf(newest.at - sample(m_count - runCount).at);
    if (still > kStopGaps * runSeconds / static_cast<double>(newestRises[runCount])) {
        return std::nullopt;
    }
    // Full by now at that rate, yet not risen: the writes fail short of the last byte (a write
    // larger than what is left, a partial file deleted on failure).
    const double available = static_cast<double>(m_available);
    if (run->bytesPerSecond * still >= available) {
        return std::nullopt;
    }
    return timeToFullAt(available, -run->bytesPerSecond);
}

std::optional<std::chrono::seconds> FillEstimate::timeToFullAt(double availableBytes,
                                                               double availablePerSecond) {
    if (!(availablePerSecond < 0) || !(availableBytes > 0)) {
        return std::nullopt;
    }
    const double seconds = availableBytes / -availablePerSecond;
    if (!(seconds <= static_cast<double>(kHorizon.count()))) {
        return std::nullopt;
    }
    return std::chrono::seconds(std::llround(seconds));
}

} // namespace vistrel
