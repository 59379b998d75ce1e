#pragma once

#include "remote/hosts_file.h"
#include "remote/server_query.h"
#include "remote/server_readings.h"

#include <QSslConfiguration>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>

class QNetworkAccessManager;
class QObject;

namespace vistrel {

struct GetResult;

// Asks the Prometheus server of the hosts file's "*" line, on a thread of its own, as
// ExporterFetch asks the exporters (each request a boundedGet): at each tick one instant query
// for all rows on the server's machines, and the listing and the rows' history (their time
// left) when the readings say they are due. The
// window's thread only builds the query and hands it over; the answers go to the readings.
class ServerFetch final {
public:
    ServerFetch(RemoteHost server, ServerReadings& readings);
    ~ServerFetch();
    ServerFetch(const ServerFetch&) = delete;
    ServerFetch& operator=(const ServerFetch&) = delete;

    // The rows' query for `rows` (none where no row is on the server's machines) unless one is
    // out, and the listing where it is due; each given up after `bound` (the listing, the one
    // large answer, after 10 s at least). Returns at once.
    void fetch(std::chrono::milliseconds bound, std::span<const ServerRow> rows);

private:
    // One GET of `target` on the fetch's thread; `tell` takes what came back, unless the fetch
    // is going.
    void ask(std::string target, int boundMs, std::function<void(const GetResult&)> tell);

    RemoteHost m_server;
    ServerReadings& m_readings;
    QThread m_thread;
    QObject* m_context = nullptr;               // lives on m_thread
    QNetworkAccessManager* m_manager = nullptr; // made and used on m_thread
    std::optional<QSslConfiguration> m_tls;     // used on m_thread
    std::atomic<bool> m_stopping{false};
};

} // namespace vistrel
