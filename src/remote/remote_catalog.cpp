#include "remote/remote_catalog.h"

#include "remote/remote_drive.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace vistrel {

RemoteCatalog::RemoteCatalog(DriveCatalog& local, const RemoteReadings& readings,
                             const ServerReadings* server)
    : m_local(local), m_readings(readings), m_server(server) {}

std::vector<std::string> RemoteCatalog::remoteEntries() const {
    std::vector<std::string> out;
    const auto answers = m_readings.answers();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i]) {
            for (const std::string& mount : answers[i]->offered()) {
                out.push_back(remoteDrivePart(m_readings.hostNames()[i], mount));
            }
        }
    }
    if (m_server != nullptr) {
        std::vector<std::string> fleet = m_server->entries();
        out.insert(out.end(), std::make_move_iterator(fleet.begin()),
                   std::make_move_iterator(fleet.end()));
    }
    return out;
}

std::vector<std::string> RemoteCatalog::entries(DriveLooks& looks) {
    std::vector<std::string> out = m_local.entries(looks);
    m_listed = remoteEntries();
    out.insert(out.end(), m_listed.begin(), m_listed.end());
    return out;
}

bool RemoteCatalog::changed() {
    // Both asked: the local catalog's poll also takes note of what it saw.
    const bool local = m_local.changed();
    return remoteEntries() != m_listed || local;
}

std::string RemoteCatalog::stableName(std::string_view drivePart, std::size_t limit) {
    if (const auto drive = parseRemoteDrive(drivePart)) {
        std::string name = remoteShortName(drive->host, drive->mount);
        return name.size() <= limit ? name : std::string();
    }
    return m_local.stableName(drivePart, limit);
}

bool RemoteCatalog::isStableName(std::string_view drivePart) {
    return isRemoteDrivePart(drivePart) || m_local.isStableName(drivePart);
}

std::string RemoteCatalog::resolve(std::string_view stableName, std::vector<std::string>& others) {
    if (!isRemoteDrivePart(stableName)) {
        return m_local.resolve(stableName, others);
    }
    const bool isShort = isRemoteShortName(stableName);
    for (const std::string& entry : remoteEntries()) {
        if (!isShort) {
            if (entry == stableName) {
                return entry;
            }
        } else if (const auto drive = parseRemoteDrive(entry);
                   drive && remoteShortName(drive->host, drive->mount) == stableName) {
            return entry;
        }
    }
    return {};
}

} // namespace vistrel
