/*
 * Words when a sample was taken and puts that time before a gauge's or row's figures while
 * sampling is paused.
 */
#include "sampling/sampled_text.h"

#include <cstdio>

namespace vistrel {

std::string sampleClockTime(const ClockReading& when, const ClockReading& now) {
    char text[32] = {};
    // All three are compared, as the same day number in another month needs its date shown.
    const bool sameDay = when.year == now.year && when.month == now.month && when.day == now.day;
    if (sameDay) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour, when.minute, when.second);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                      when.day, when.hour, when.minute, when.second);
    }
    return text;
}

std::string describeSampled(const SampleTimes& times, std::string_view figures) {
    // Tested before the pause, so that no figures are named before a first sample, paused or not.
    if (!times.lastSampled) {
        return times.paused ? std::string(kSamplingPausedWording) + "; not sampled yet"
                            : std::string("Not sampled yet");
    }
    if (!times.paused) {
        return std::string(figures);
    }
    std::string text(kSamplingPausedWording);
    text += "; last sampled at ";
    text += *times.lastSampled;
    text += ": ";
    text += figures;
    return text;
}

} // namespace vistrel
