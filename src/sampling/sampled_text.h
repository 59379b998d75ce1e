#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// What a gauge or a drive row says of its own figures besides them: whether they are being
// sampled, and when they were last. A rate of 0 stops the timer by design, so the figures
// stay as the last sample left them; their words say so rather than pass them off as current.

inline constexpr std::string_view kSamplingPausedWording =
    "Sampling is paused (Setup \u2192 Sample Rates)";

// A local date and time, as the desktop's clock reads it.
struct ClockReading {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// When a sample was taken: "14:05:09" on the day of `now`, else with its date
// ("2026-12-19 14:05:09").
std::string sampleClockTime(const ClockReading& when, const ClockReading& now);

struct SampleTimes {
    bool paused = false;                    // its rate is 0: its timer does not run
    std::optional<std::string> lastSampled; // as sampleClockTime gives it; none before the first
};

// The words for a gauge's or row's tooltip and accessible description: its figures in words
// while it is sampled; while it is paused, that it is, where to start it again and when it was
// last sampled, then those figures. Before its first sample it names no figure at all.
std::string describeSampled(const SampleTimes& times, std::string_view figures);

} // namespace vistrel
