#pragma once

#include "platform/drive_catalog.h"
#include "remote/remote_readings.h"
#include "remote/server_readings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The drive lists' catalog with the remote machines' filesystems after the local drives: the
// mount points each host's newest answer offers and the machines of the Prometheus server, if
// the hosts file names one, as "NAME:MOUNT", host by host in the order of listsBefore
// (remote_drive.h), whatever the hosts file's order. A remote drive part counts as a stable
// name: the load keeps a row on a host that has not answered yet (n/a until it does), and the
// lists select it once it is there.
class RemoteCatalog final : public DriveCatalog {
public:
    RemoteCatalog(DriveCatalog& local, const RemoteReadings& readings,
                  const ServerReadings* server = nullptr);

    using DriveCatalog::entries;
    std::vector<std::string> entries(DriveLooks& looks) override;
    bool changed() override;
    std::string stableName(std::string_view drivePart, std::size_t limit) override;
    bool isStableName(std::string_view drivePart) override;
    using DriveCatalog::resolve;
    // A remote drive that its host does not offer now (it has not answered, or the name is no
    // longer in the hosts file) resolves to "": its row is kept, n/a with the cause, until the
    // user picks another drive.
    std::string resolve(std::string_view stableName, std::vector<std::string>& others) override;

    // The remote entries alone, as entries() puts them after the local ones.
    std::vector<std::string> remoteEntries() const;

private:
    // The entries of each host's offered mount points (by the hosts' order) and of the server's
    // machines, in list order.
    std::vector<std::string> named(const std::vector<std::vector<std::string>>& offered,
                                   const std::vector<std::string>& fleet) const;
    std::vector<std::string> fleetEntries() const;

    DriveCatalog& m_local;
    const RemoteReadings& m_readings;
    // Each host's answer and its offered mount points as the lists were last given them.
    std::vector<std::shared_ptr<const ExporterAnswer>> m_seen;
    std::vector<std::vector<std::string>> m_offered;
    const ServerReadings* m_server;
    std::vector<std::string> m_fleet; // the server's entries as the lists were last given them
};

} // namespace vistrel
