#include "sampling/remote_disk_answers.h"

#include "remote/remote_drive.h"

#include <memory>
#include <utility>

namespace vistrel {

RemoteDiskAnswers::RemoteDiskAnswers(DiskAnswers& local, const RemoteReadings& readings,
                                     Fetch fetch)
    : m_local(local), m_readings(readings), m_fetch(std::move(fetch)) {}

DiskAnswer RemoteDiskAnswers::remoteAnswer(std::string_view rootPath,
                                           RemoteReadings::Clock::time_point now,
                                           std::chrono::milliseconds bound) const {
    DiskAnswer answer;
    RemoteLook look;
    if (const auto drive = parseRemoteDrive(rootPath)) {
        look = m_readings.look(drive->host, drive->mount, now, bound);
    } else {
        // A short name whose filesystem the machine's answers have not shown yet.
        std::string_view part = rootPath.substr(0, rootPath.size() - 1);
        const std::string host(shortNameHost(part));
        std::shared_ptr<const ExporterAnswer> answered;
        look = m_readings.lookAtHost(host, now, bound, answered);
        if (look.state == RemoteState::Answered) {
            look.state = RemoteState::Failed;
            look.cause = host + ": the filesystem is not mounted there";
        }
    }
    switch (look.state) {
    case RemoteState::Answered:
        answer.state = DiskAnswerState::Answered;
        answer.figures = look.figures;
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
    answer.cause = std::move(look.cause);
    return answer;
}

void RemoteDiskAnswers::answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) {
    const std::chrono::milliseconds bound = m_bound;
    if (m_fetch) {
        m_fetch(bound);
    }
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
