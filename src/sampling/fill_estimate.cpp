#include "sampling/fill_estimate.h"

#include <cmath>

namespace vistrel {
namespace {

// How close to the line the samples must lie: the share of their spread that the line
// explains. A burst that stopped halfway through the window explains 0.75 at best.
constexpr double kMinimumDetermination = 0.9;
// How far the rate of the newest quarter of the samples (by time, and at least the last
// three) may stray from the whole's and still count as steady. A fill that stopped shows in
// that quarter first: 10 minutes that rose for 8 and then stayed flat fit a line closely
// (0.98), but their newest quarter rises at an eighth of the rate.
constexpr double kSteadyLow = 0.5;
constexpr double kSteadyHigh = 2.0;
constexpr std::size_t kMinimumRecentSamples = 3;

constexpr double kSecondsPerTick =
    static_cast<double>(FillEstimate::Clock::period::num) / FillEstimate::Clock::period::den;

} // namespace

void FillEstimate::add(Clock::time_point at, const DiskFigures& figures) {
    if (figures.totalBytes != m_total || (m_count > 0 && at < sample(m_count - 1).at)) {
        reset();
        m_total = figures.totalBytes;
    }
    m_available = figures.availableBytes;
    // Samples closer together than kSpacing keep only the newest of them, so that the ring
    // spans the whole window at any disk interval.
    if (m_count >= 2 && sample(m_count - 1).at - sample(m_count - 2).at < kSpacing) {
        sample(m_count - 1) = Sample{at, figures.usedBytes()};
    } else {
        if (m_count == kCapacity) {
            m_first = (m_first + 1) % kCapacity;
            --m_count;
        }
        sample(m_count) = Sample{at, figures.usedBytes()};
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
}

std::optional<FillEstimate::Line> FillEstimate::fit(std::size_t from) const {
    // One pass, each sample taken relative to the newest: the differences are small (at most
    // the window, and what the drive took in it), so the sums lose nothing to rounding however
    // large the drive.
    const Sample& newest = sample(m_count - 1);
    const double n = static_cast<double>(m_count - from);
    double st = 0;
    double su = 0;
    double stt = 0;
    double stu = 0;
    double suu = 0;
    for (std::size_t i = from; i < m_count; ++i) {
        const Sample& s = sample(i);
        const double t = static_cast<double>((s.at - newest.at).count()) * kSecondsPerTick;
        const double u = static_cast<double>(s.used - newest.used);
        st += t;
        su += u;
        stt += t * t;
        stu += t * u;
        suu += u * u;
    }
    stt -= st * st / n;
    stu -= st * su / n;
    suu -= su * su / n;
    if (stt <= 0 || suu <= 0 || stu <= 0) {
        return std::nullopt; // all at one time, flat, or falling
    }
    return Line{stu / stt, stu * stu / (stt * suu)};
}

std::optional<std::chrono::seconds> FillEstimate::timeToFull() const {
    // Not above what it was at the start of the window: not filling, whatever the line says
    // (and most drives stand still most of the time: this spares them the fit).
    if (m_count < kMinimumSamples || m_available <= 0 ||
        sample(m_count - 1).at - sample(0).at < kMinimumSpan ||
        sample(m_count - 1).used <= sample(0).used) {
        return std::nullopt;
    }
    const std::optional<Line> whole = fit(0);
    if (!whole || whole->determination < kMinimumDetermination) {
        return std::nullopt;
    }
    // The newest quarter: still rising at much the same rate?
    const Clock::time_point newest = sample(m_count - 1).at;
    const Clock::time_point quarter = newest - (newest - sample(0).at) / 4;
    std::size_t from = m_count - kMinimumRecentSamples;
    while (from > 0 && sample(from - 1).at >= quarter) {
        --from;
    }
    const std::optional<Line> newer = fit(from);
    if (!newer || newer->bytesPerSecond < kSteadyLow * whole->bytesPerSecond ||
        newer->bytesPerSecond > kSteadyHigh * whole->bytesPerSecond) {
        return std::nullopt;
    }
    const double seconds = static_cast<double>(m_available) / whole->bytesPerSecond;
    if (!(seconds <= static_cast<double>(kHorizon.count()))) {
        return std::nullopt;
    }
    return std::chrono::seconds(std::llround(seconds));
}

} // namespace vistrel
