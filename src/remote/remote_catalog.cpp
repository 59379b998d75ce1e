/*
 * Joins the local drives and the remote ones into one catalog, telling the two apart by the form
 * of the drive part. entries() keeps a snapshot of what it listed, and changed() compares newer
 * readings with that snapshot, so a change is reported until entries() is called again. resolve()
 * works from the current readings instead and leaves the snapshot alone.
 */
#include "remote/remote_catalog.h"

#include "remote/remote_drive.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vistrel {

// local, readings and server are kept by reference or pointer, not owned, so they must outlive the
// catalog. A null server means no fleet.
RemoteCatalog::RemoteCatalog(DriveCatalog& local, const RemoteReadings& readings,
                             const ServerReadings* server)
    : m_local(local), m_readings(readings), m_server(server) {}

namespace {

std::vector<std::vector<std::string>>
offeredBy(const std::vector<std::shared_ptr<const ExporterAnswer>>& answers) {
    std::vector<std::vector<std::string>> out;
    out.reserve(answers.size());
    for (const auto& answer : answers) {
        // A host without an answer still gets an empty list: named() finds the host's name by the
        // same index.
        out.push_back(answer ? answer->offered() : std::vector<std::string>());
    }
    return out;
}

} // namespace

std::vector<std::string> RemoteCatalog::fleetEntries() const {
    return m_server != nullptr ? m_server->entries() : std::vector<std::string>();
}

std::vector<std::string> RemoteCatalog::named(const std::vector<std::vector<std::string>>& offered,
                                              const std::vector<std::string>& fleet) const {
    std::vector<RemoteDrive> drives;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        for (const std::string& mount : offered[i]) {
            drives.push_back({m_readings.hostNames()[i], mount});
        }
    }
    for (const std::string& entry : fleet) {
        // An entry that does not parse as NAME:/MOUNT is left out.
        if (auto drive = parseRemoteDrive(entry)) {
            drives.push_back(std::move(*drive));
        }
    }
    // A fleet's thousands of drives are found by their names: host by host, in order.
    std::sort(drives.begin(), drives.end(), listsBefore);
    std::vector<std::string> out;
    out.reserve(drives.size());
    for (const RemoteDrive& drive : drives) {
        out.push_back(remoteDrivePart(drive.host, drive.mount));
    }
    return out;
}

std::vector<std::string> RemoteCatalog::remoteEntries() const {
    return named(offeredBy(m_readings.answers()), fleetEntries());
}

std::vector<std::string> RemoteCatalog::entries(DriveLooks& looks) {
    std::vector<std::string> out = m_local.entries(looks);
    // The answers are fetched once and the mount points taken from that copy, so m_seen and
    // m_offered describe the same moment even if a new answer arrives meanwhile.
    m_seen = m_readings.answers();
    m_offered = offeredBy(m_seen);
    m_fleet = fleetEntries();
    const std::vector<std::string> remote = named(m_offered, m_fleet);
    out.insert(out.end(), remote.begin(), remote.end());
    return out;
}

bool RemoteCatalog::changed() {
    // Both asked: the local catalog's poll also takes note of what it saw.
    const bool local = m_local.changed();
    // Each machine answers anew at every fetch, mostly with the same filesystems: an answer
    // seen before is not looked at again, and none is sorted or named here.
    const auto answers = m_readings.answers();
    // A host added by the resize starts with a null answer and no mount points, which matches one
    // that has not answered.
    m_seen.resize(answers.size());
    m_offered.resize(answers.size());
    // The server's machines change only with its listing, once a minute.
    bool remote = m_server != nullptr && m_server->entries() != m_fleet;
    for (std::size_t i = 0; i < answers.size() && !remote; ++i) {
        // Compares pointers, not contents. m_seen shares ownership of the old answer, so a new one
        // cannot turn up at the same address and pass for it.
        if (answers[i] == m_seen[i]) {
            continue;
        }
        if ((answers[i] ? answers[i]->offered() : std::vector<std::string>()) == m_offered[i]) {
            // Noting the new pointer lets the next poll skip this answer. On a real difference
            // nothing is stored, which keeps the change pending for entries().
            m_seen[i] = answers[i];
        } else {
            remote = true;
        }
    }
    return remote || local;
}

std::string RemoteCatalog::stableName(std::string_view drivePart, std::size_t limit) {
    if (const auto drive = parseRemoteDrive(drivePart)) {
        std::string name = remoteShortName(drive->host, drive->mount);
        // A name over the limit is given up as "" rather than cut, since a cut digest would match
        // nothing.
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
    // A digest cannot be turned back into a mount point, so a short name is found by computing the
    // short name of each entry until one agrees.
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
