#pragma once

#include "remote/hosts_file.h"
#include "remote/remote_readings.h"
#include "remote/server_readings.h"

#include <QString>

#include <chrono>
#include <memory>
#include <span>

namespace vistrel {

// The requests to the other machines of the hosts file: ExporterFetch for its exporters and
// ServerFetch for its "*" server, whichever it names. They and Qt Network live in a module of
// their own (vistrel-fetch), loaded only when a hosts file names a machine: Qt Network and the
// libraries it brings (Kerberos, libproxy) cost a start without one about 0.2 MB of the
// process's own memory, for requests it never makes.
class RemoteFetch {
public:
    virtual ~RemoteFetch() = default;
    RemoteFetch() = default;
    RemoteFetch(const RemoteFetch&) = delete;
    RemoteFetch& operator=(const RemoteFetch&) = delete;

    // One round of requests, each given up after `bound`; returns at once (see ExporterFetch
    // and ServerFetch).
    virtual void fetch(std::chrono::milliseconds bound, std::span<const ServerRow> serverRows) = 0;
};

// The module's one entry, looked up by this name: the fetch for `hosts`, telling `readings` and
// `serverReadings`, which outlive it.
using MakeRemoteFetch = RemoteFetch* (*)(const HostsFile& hosts, RemoteReadings& readings,
                                         ServerReadings& serverReadings);
inline constexpr const char* kMakeRemoteFetchName = "vistrelMakeRemoteFetch";

// Loads the module (beside the program, else where the package installs it) and makes the
// fetch for `hosts`; nullptr with `error` set where the module cannot be loaded. Call it only
// where `hosts` names a machine. The module stays loaded to the end of the process.
std::unique_ptr<RemoteFetch> loadRemoteFetch(const HostsFile& hosts, RemoteReadings& readings,
                                             ServerReadings& serverReadings, QString& error);

} // namespace vistrel
