/*
 * Answers a round of drive queries in place, and derives the time limit of a query from the disk
 * interval.
 */
#include "sampling/disk_answers.h"

#include <algorithm>

namespace vistrel {

void DirectDiskAnswers::answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) {
    for (std::size_t i = 0; i < rootPaths.size() && i < out.size(); ++i) {
        DiskAnswer& answer = out[i];
        answer.state = m_source.query(rootPaths[i], answer.figures) ? DiskAnswerState::Answered
                                                                    : DiskAnswerState::Failed;
    }
}

std::chrono::milliseconds notRespondingAfter(std::int64_t diskIntervalMs) {
    // An interval of 500 ms gives 2000 ms, 5000 ms gives 10000 ms; a negative one counts as 0.
    return std::chrono::milliseconds(
        std::max<std::int64_t>(2000, 2 * std::max<std::int64_t>(0, diskIntervalMs)));
}

} // namespace vistrel
