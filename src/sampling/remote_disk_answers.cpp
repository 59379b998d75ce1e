/*
 * Answers one round of disk rows that mixes remote and local paths. A round first gathers the
 * distinct rows that belong to the server and hands them to the fetch, then answers each remote
 * path from the readings as they stand, and last passes the remaining paths to the local answers
 * in a single call. Results land in `out` at the index of their path, whichever source gave them.
 * The member vectors are scratch space that each round clears or resizes, so two rounds must not
 * run at once on one object.
 */
#include "sampling/remote_disk_answers.h"

#include "remote/remote_drive.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vistrel {

// Presence is asked once, here: a server not present now counts as none for the life of this
// object. The local answers, the readings and the server are held by reference or pointer and must
// outlive it.
RemoteDiskAnswers::RemoteDiskAnswers(DiskAnswers& local, const RemoteReadings& readings,
                                     Fetch fetch, const ServerReadings* server)
    : m_local(local), m_readings(readings),
      m_server(server != nullptr && server->present() ? server : nullptr),
      m_fetch(std::move(fetch)) {}

bool RemoteDiskAnswers::onServer(std::string_view host) const {
    return m_server != nullptr && m_readings.hostIndex(host) < 0;
}

DiskAnswer RemoteDiskAnswers::remoteAnswer(std::string_view rootPath,
                                           RemoteReadings::Clock::time_point now,
                                           std::chrono::milliseconds bound) const {
    DiskAnswer answer;
    RemoteLook look;
    // `part`, declared in the second condition, is the path without its final separator and stays
    // in scope in the last branch too.
    if (const auto drive = parseRemoteDrive(rootPath)) {
        look = onServer(drive->host) ? m_server->look(drive->host, drive->mount, now, bound)
                                     : m_readings.look(drive->host, drive->mount, now, bound);
    } else if (std::string_view part = rootPath.substr(0, rootPath.size() - 1);
               onServer(shortNameHost(part))) {
        // A short name that no listing of the server has shown yet.
        if (m_server->listed()) {
            const std::string_view host = shortNameHost(part);
            // Reached only once the server has given a listing; before that, `look` keeps its
            // initial state, as absence cannot be told yet.
            look.state = RemoteState::Failed;
            look.cause = host == "*" ? std::string("the server lists no such filesystem")
                                     : std::string(host) + ": the filesystem is not mounted there";
        }
    } else {
        // A short name whose filesystem the machine's answers have not shown yet.
        const std::string host(shortNameHost(part));
        std::shared_ptr<const ExporterAnswer> answered;
        look = m_readings.lookAtHost(host, now, bound, answered);
        // The machine did answer, yet the name is still unresolved, so its success becomes this
        // row's failure.
        if (look.state == RemoteState::Answered) {
            look.state = RemoteState::Failed;
            look.cause = host + ": the filesystem is not mounted there";
        }
    }
    switch (look.state) {
    case RemoteState::Answered:
        answer.state = DiskAnswerState::Answered;
        answer.figures = look.figures;
        answer.note = std::move(look.note);
        answer.availableSlope = look.availableSlope;
        break;
    case RemoteState::Failed:
        answer.state = DiskAnswerState::Failed;
        break;
    case RemoteState::Pending:
        answer.state = DiskAnswerState::Pending;
        break;
    case RemoteState::NotResponding:
        answer.state = DiskAnswerState::NotResponding;
        break;
    }
    // Carried over in every state, unlike the figures, note and slope, which only an answered look
    // passes on.
    answer.cause = std::move(look.cause);
    return answer;
}

void RemoteDiskAnswers::answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) {
    const std::chrono::milliseconds bound = m_bound;
    m_serverRows.clear();
    for (const std::string& path : rootPaths) {
        const auto drive = parseRemoteDrive(path);
        if (drive && onServer(drive->host)) {
            ServerRow row{drive->host, drive->mount};
            // Two rows on the same host and mount give one entry.
            if (std::find(m_serverRows.begin(), m_serverRows.end(), row) == m_serverRows.end()) {
                m_serverRows.push_back(std::move(row));
            }
        }
    }
    if (m_fetch) {
        m_fetch(bound, m_serverRows);
    }
    // Read once, after the fetch call, so all remote rows of the round are judged at the same
    // instant.
    const auto now = RemoteReadings::Clock::now();
    m_localPaths.clear();
    m_localRows.clear();
    for (std::size_t i = 0; i < rootPaths.size(); ++i) {
        const std::string& path = rootPaths[i];
        if (isRemoteDrivePart(std::string_view(path).substr(0, path.size() - 1)) ||
            parseRemoteDrive(path)) {
            out[i] = remoteAnswer(path, now, bound);
        } else {
            m_localPaths.push_back(path);
            // With local paths at 0 and 2 and a remote one at 1, this holds {0, 2}, so the second
            // local answer goes to out[2].
            m_localRows.push_back(i);
        }
    }
    if (m_localPaths.empty()) {
        return;
    }
    m_localAnswers.resize(m_localPaths.size());
    m_local.answer(m_localPaths, m_localAnswers);
    for (std::size_t j = 0; j < m_localRows.size(); ++j) {
        out[m_localRows[j]] = std::move(m_localAnswers[j]);
    }
}

} // namespace vistrel
