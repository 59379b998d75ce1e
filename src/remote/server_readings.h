#pragma once

#include "remote/fleet_names.h"
#include "remote/remote_readings.h"
#include "remote/server_query.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// What a query to the server came back with: its answer, or why there is none.
template <typename Answer> struct ServerOutcome {
    std::shared_ptr<const Answer> answer; // set where the server answered in full
    std::string cause;                    // else why not ("connection refused")
    bool timedOut = false;                // the request gave up after the bound
};

// What the rows and the lists know of the machines a Prometheus server scrapes (the hosts
// file's "*" line), between the server's answers and the ticks that show them. As with
// RemoteReadings, the fetch's thread tells and the window's thread looks, sharing a lock held
// for copies of pointers; one request of each kind is out at a time.
//
// The listing names the machines. It is asked at the first tick, then every kListingEvery
// (sooner only while no listing with a machine in it has come yet): a fleet's filesystems change
// seldom and its listing is the one large answer, while the rows' figures come with every tick's
// query. The machines and filesystems seen stay listed for the rest of the run, so that a machine
// that goes down keeps its name and its rows, as a dead exporter's do.
class ServerReadings {
public:
    using Clock = std::chrono::steady_clock;

    // `server` as the rows' words name it ("prometheus.lan:9090"), "" where the hosts file has
    // no server; `exporterNames` are the hosts file's other names, which win over the server's.
    ServerReadings(std::string server, std::vector<std::string> exporterNames);

    bool present() const { return !m_server.empty(); }

    bool startListing(Clock::time_point now);
    void toldListing(const ServerOutcome<ServerListing>& outcome);
    bool startRows(Clock::time_point now);
    void toldRows(ServerOutcome<ServerFigures> outcome);

    // The history query, when it is due: once a minute, and where the rows asked for are others
    // than those of the last one. Marks it as out from `now`.
    bool startHistory(Clock::time_point now, std::span<const ServerRow> rows);
    void toldHistory(ServerOutcome<ServerSlopes> outcome);
    static constexpr std::chrono::seconds kHistoryEvery{60};

    // Whether a listing has come.
    bool listed() const;
    // The instance the listing names `machine` for, where it does.
    std::optional<std::string> instanceOf(std::string_view machine) const;

    // A row's look at `mount` on `machine`, given how long a request may be out (twice the disk
    // interval, at least 2 s); its scrape is shown as "as of" where it is older than that.
    RemoteLook look(std::string_view machine, std::string_view mount, Clock::time_point now,
                    Clock::duration bound) const;

    // The drive lists' entries, "NAME:MOUNT", machine by machine in the order of their names.
    std::vector<std::string> entries() const;

    static constexpr std::chrono::seconds kListingEvery{60};

private:
    struct Request {
        bool out = false;
        bool told = false;
        Clock::time_point sentAt;
    };

    std::string m_server;
    std::vector<std::string> m_exporterNames;
    mutable std::mutex m_mutex;
    Request m_listing;
    bool m_listed = false; // a listing has come
    // Every instance seen, with the filesystems it offered last.
    std::map<std::string, std::vector<std::string>, std::less<>> m_seen;
    std::vector<MachineName> m_names;
    Request m_rows;
    ServerOutcome<ServerFigures> m_lastRows;
    Request m_history;
    std::vector<ServerRow> m_historyRows;         // those the last history query was made for
    std::shared_ptr<const ServerSlopes> m_slopes; // the last good answer to it
};

} // namespace vistrel
