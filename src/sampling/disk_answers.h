#pragma once

#include "platform/disk_space.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vistrel {

// What a round of free-space queries gives one root path.
enum class DiskAnswerState {
    Answered,      // the figures
    Failed,        // the drive is gone, not mounted or has no medium
    Pending,       // no answer yet, and none kept from before
    NotResponding, // its query has been running longer than the bound
};

struct DiskAnswer {
    DiskAnswerState state = DiskAnswerState::Pending;
    DiskFigures figures;
    // Why there are no figures, where the answer knows more than its state ("nas: connection
    // refused"); "" otherwise, and always for local drives.
    std::string cause;
    // With figures, what the row's words add to them ("as of 12:04:31", from a server whose
    // sample is old); "" otherwise.
    std::string note;
    // Where the source measured it over its own history (a server's): how fast the available
    // bytes change, in bytes a second; the row's time left then comes from it, not from the
    // row's own samples.
    std::optional<double> availableSlope;
};

// Gives the drive rows their figures, one round (a tick or a refresh) at a time.
class DiskAnswers {
public:
    virtual ~DiskAnswers() = default;
    // One answer per root path, in order.
    virtual void answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) = 0;
};

// Each path queried on the caller's thread, one after another: for tests and benchmarks,
// whose drives answer. Two equal paths are queried twice.
class DirectDiskAnswers final : public DiskAnswers {
public:
    explicit DirectDiskAnswers(DiskSpaceSource& source) : m_source(source) {}
    void answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) override;

private:
    DiskSpaceSource& m_source;
};

// How long a query may run before its row reads "not responding": twice the disk interval,
// at least 2 s (also while disk sampling is stopped, interval 0).
std::chrono::milliseconds notRespondingAfter(std::int64_t diskIntervalMs);

} // namespace vistrel
