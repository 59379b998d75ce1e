#pragma once

#include "remote/remote_readings.h"
#include "sampling/disk_answers.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vistrel {

// A round's answers where some rows watch remote filesystems ("nas:/srv/media/"): those are
// answered from the newest outcome of their machine (RemoteReadings), the others by the local
// answers (the query pool), in one round. Each round first asks for a fetch from every host, so
// the hosts are asked at the disk rate, one request per host for all rows on it, and the lists
// learn of hosts that no row watches yet.
class RemoteDiskAnswers final : public DiskAnswers {
public:
    using Fetch = std::function<void(std::chrono::milliseconds bound)>;

    RemoteDiskAnswers(DiskAnswers& local, const RemoteReadings& readings, Fetch fetch);
    // How long a machine may take to answer: the local queries' bound, twice the disk interval.
    void setBound(std::chrono::milliseconds bound) { m_bound = bound; }
    void answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) override;

private:
    DiskAnswer remoteAnswer(std::string_view rootPath, RemoteReadings::Clock::time_point now,
                            std::chrono::milliseconds bound) const;

    DiskAnswers& m_local;
    const RemoteReadings& m_readings;
    Fetch m_fetch;
    std::chrono::milliseconds m_bound{2000};
    // Reused from round to round.
    std::vector<std::string> m_localPaths;
    std::vector<DiskAnswer> m_localAnswers;
    std::vector<std::size_t> m_localRows;
};

} // namespace vistrel
