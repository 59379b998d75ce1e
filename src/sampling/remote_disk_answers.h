#pragma once

#include "remote/remote_readings.h"
#include "remote/server_readings.h"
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
// learn of hosts that no row watches yet. A row on a machine that no line of the hosts file
// names, where the file has a Prometheus server, is one of the server's (ServerReadings): they
// all go into the round's one query to the server.
class RemoteDiskAnswers final : public DiskAnswers {
public:
    // Asks every exporter, and the server for `serverRows` (the rows on its machines).
    using Fetch =
        std::function<void(std::chrono::milliseconds bound, std::span<const ServerRow> serverRows)>;

    // `server` may be none: then a name that is no host of the hosts file is "no such host".
    RemoteDiskAnswers(DiskAnswers& local, const RemoteReadings& readings, Fetch fetch,
                      const ServerReadings* server = nullptr);
    // How long a machine may take to answer: the local queries' bound, twice the disk interval.
    void setBound(std::chrono::milliseconds bound) { m_bound = bound; }
    void answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) override;

private:
    bool onServer(std::string_view host) const;
    DiskAnswer remoteAnswer(std::string_view rootPath, RemoteReadings::Clock::time_point now,
                            std::chrono::milliseconds bound) const;

    DiskAnswers& m_local;
    const RemoteReadings& m_readings;
    const ServerReadings* m_server;
    Fetch m_fetch;
    std::vector<ServerRow> m_serverRows;
    std::chrono::milliseconds m_bound{2000};
    // Reused from round to round.
    std::vector<std::string> m_localPaths;
    std::vector<DiskAnswer> m_localAnswers;
    std::vector<std::size_t> m_localRows;
};

} // namespace vistrel
