#pragma once

#include "remote/hosts_file.h"
#include "remote/remote_readings.h"

#include <QSslConfiguration>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace vistrel {

// Asks the node exporters of the hosts file for their answers, on a thread of its own: the
// window's thread only hands over the hosts to ask, and reads what came back from the
// readings. Each request is a boundedGet (widgets/bounded_get.h).
class ExporterFetch final {
public:
    // `told` runs on the fetch's thread after each outcome the readings are told (may be unset).
    ExporterFetch(std::vector<RemoteHost> hosts, RemoteReadings& readings,
                  std::function<void()> told = {});
    ~ExporterFetch();
    ExporterFetch(const ExporterFetch&) = delete;
    ExporterFetch& operator=(const ExporterFetch&) = delete;

    // One request to each host that has none out, each given up after `bound` (twice the disk
    // interval, at least 2 s). Returns at once.
    void fetch(std::chrono::milliseconds bound);

private:
    void startRequest(int host, int boundMs);
    void tell(int host, HostOutcome outcome);

    std::vector<RemoteHost> m_hosts;
    RemoteReadings& m_readings;
    std::function<void()> m_told;
    QThread m_thread;
    QObject* m_context = nullptr;                        // lives on m_thread
    std::vector<QNetworkAccessManager*> m_managers;      // one per host, made and used on m_thread
    std::vector<std::optional<QSslConfiguration>> m_tls; // one per host, used on m_thread
    std::atomic<bool> m_stopping{false};
};

} // namespace vistrel
