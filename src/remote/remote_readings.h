#pragma once

#include "platform/disk_space.h"
#include "remote/exporter_answer.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// How a row on a remote machine stands at a tick, as a local row's query would.
enum class RemoteState {
    Answered,      // the figures
    Failed,        // the cause says why there are none
    Pending,       // no answer yet
    NotResponding, // the machine has not answered within the bound
};

struct RemoteLook {
    RemoteState state = RemoteState::Pending;
    DiskFigures figures;
    // "nas: connection refused", "nas: /srv/media is not mounted there": what the row's words
    // say for a row without figures. Never holds a password.
    std::string cause;
    // With figures, what the row's words add to them ("as of 12:04:31"); "" for nothing.
    std::string note;
    // With figures, how fast the available bytes change (bytes a second, negative while the
    // drive fills) over the source's own history, where it holds enough of it (a server's).
    std::optional<double> availableSlope;
};

// What the fetch last learnt from one machine: its answer, or why there is none.
struct HostOutcome {
    std::shared_ptr<const ExporterAnswer> answer; // set where the exporter answered in full
    std::string cause;                            // else why not ("connection refused")
    bool timedOut = false;                        // the request gave up after the bound
};

// What the rows know of each remote machine, between its fetches and the ticks that show it.
// The fetch's thread tells each outcome; the window's thread asks at each tick, and never
// waits for a machine: a lock held for the copy of a pointer is all they share. At most one
// request per machine is out at a time, so a dead machine holds one request, not one a tick.
class RemoteReadings {
public:
    using Clock = std::chrono::steady_clock;

    explicit RemoteReadings(std::vector<std::string> hostNames);

    const std::vector<std::string>& hostNames() const { return m_names; }
    // The index of a host by its name; -1 where the hosts file names none such.
    int hostIndex(std::string_view name) const;

    // Whether to send a request to host now: none is out. Marks one as out from `now`.
    bool startFetch(int host, Clock::time_point now);
    // The end of host's request: from the fetch's thread.
    void told(int host, HostOutcome outcome);

    // A row's look at `mount` on the host named `name`, given how long a request may be out
    // (twice the disk interval, at least 2 s).
    RemoteLook look(std::string_view name, std::string_view mount, Clock::time_point now,
                    Clock::duration bound) const;

    // How the host named `name` stands, whatever the mount: Answered (with `answer` set to its
    // newest answer) where the last request gave a readable answer, else as look() says.
    RemoteLook lookAtHost(std::string_view name, Clock::time_point now, Clock::duration bound,
                          std::shared_ptr<const ExporterAnswer>& answer) const;

    // The newest answer of each host that the drive lists can take their entries from (its
    // filesystems read, whatever came after it); nullptr where none came yet.
    std::vector<std::shared_ptr<const ExporterAnswer>> answers() const;
    // How many outcomes have been told so far: a change tells the lists to look again.
    std::size_t toldCount() const;

private:
    struct Host {
        HostOutcome last;
        std::shared_ptr<const ExporterAnswer> listed;
        bool told = false;
        bool out = false;
        Clock::time_point sentAt;
    };

    std::vector<std::string> m_names;
    mutable std::mutex m_mutex;
    std::vector<Host> m_hosts;
    std::size_t m_toldCount = 0;
};

} // namespace vistrel
