// The fetch module's entry (see widgets/remote_fetch.h): the one symbol the program looks up.
#include "widgets/remote_fetch.h"

#include "widgets/exporter_fetch.h"
#include "widgets/server_fetch.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace vistrel {
namespace {

// Holds only the fetches that the hosts file calls for; with neither, fetch() does nothing.
class BothFetches final : public RemoteFetch {
public:
    BothFetches(const HostsFile& hosts, RemoteReadings& readings, ServerReadings& serverReadings) {
        if (!hosts.hosts.empty()) {
            // Built in place by emplace, as is the server's fetch, which cannot be copied.
            m_exporters.emplace(hosts.hosts, readings);
        }
        if (hosts.server) {
            m_server.emplace(*hosts.server, serverReadings);
        }
    }

    void fetch(std::chrono::milliseconds bound, std::span<const ServerRow> serverRows) override {
        if (m_exporters) {
            m_exporters->fetch(bound);
        }
        if (m_server) {
            m_server->fetch(bound, serverRows);
        }
    }

private:
    std::optional<ExporterFetch> m_exporters;
    std::optional<ServerFetch> m_server;
};

} // namespace
} // namespace vistrel

// C linkage keeps the symbol's name unmangled, so that resolving kMakeRemoteFetchName finds it.
// The signature must stay equal to MakeRemoteFetch, as the loader's cast checks nothing. The
// caller owns the result; loadRemoteFetch puts it in a unique_ptr.
extern "C" Q_DECL_EXPORT vistrel::RemoteFetch*
vistrelMakeRemoteFetch(const vistrel::HostsFile& hosts, vistrel::RemoteReadings& readings,
                       vistrel::ServerReadings& serverReadings) {
    return new vistrel::BothFetches(hosts, readings, serverReadings);
}
