/*
 * Holds the last outcome of one request per remote machine and turns it into what a row shows at a
 * tick. A request starts with startFetch, which claims the machine, and ends with told, which
 * frees it again. look asks lookAtHost about the machine first, then searches its answer for the
 * mount. One mutex guards the slots and the count, while the names are set once at construction
 * and read without it.
 */
#include "remote/remote_readings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vistrel {

// The slots are sized from m_names, which is declared first and so already filled; an index into
// one fits the other.
RemoteReadings::RemoteReadings(std::vector<std::string> hostNames)
    : m_names(std::move(hostNames)), m_hosts(m_names.size()) {}

int RemoteReadings::hostIndex(std::string_view name) const {
    const auto at = std::find(m_names.begin(), m_names.end(), name);
    return at == m_names.end() ? -1 : static_cast<int>(std::distance(m_names.begin(), at));
}

bool RemoteReadings::startFetch(int host, Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    Host& slot = m_hosts.at(static_cast<std::size_t>(host));
    // A refused call leaves sentAt alone, so the time of the waiting request keeps growing until
    // told ends it.
    if (slot.out) {
        return false;
    }
    slot.out = true;
    slot.sentAt = now;
    return true;
}

void RemoteReadings::told(int host, HostOutcome outcome) {
    const std::lock_guard lock(m_mutex);
    Host& slot = m_hosts.at(static_cast<std::size_t>(host));
    // An outcome without a readable answer leaves the earlier one in listed, so the drive lists
    // keep their entries while a machine is down. This copy must come before outcome is moved from
    // below.
    if (outcome.answer && outcome.answer->fault.empty()) {
        slot.listed = outcome.answer;
    }
    slot.last = std::move(outcome);
    slot.told = true;
    slot.out = false;
    ++m_toldCount;
}

RemoteLook RemoteReadings::lookAtHost(std::string_view name, Clock::time_point now,
                                      Clock::duration bound,
                                      std::shared_ptr<const ExporterAnswer>& answer) const {
    RemoteLook out;
    const std::string who(name);
    const int index = hostIndex(name);
    if (index < 0) {
        out.state = RemoteState::Failed;
        out.cause = who + ": no such host in hosts";
        return out;
    }
    HostOutcome last;
    bool overdue = false;
    bool told = false;
    {
        const std::lock_guard lock(m_mutex);
        const Host& slot = m_hosts[static_cast<std::size_t>(index)];
        last = slot.last;
        told = slot.told;
        // With a bound of 2 s, a request sent at 10 s is not overdue at 12 s exactly, but is at
        // any later moment.
        overdue = slot.out && now - slot.sentAt > bound;
    }
    // An overdue request outweighs an older good answer, so a row does not go on showing its
    // figures while the machine is silent.
    if (overdue || (told && last.timedOut)) {
        out.state = RemoteState::NotResponding;
        out.cause = who + ": not responding";
        return out;
    }
    if (!told) {
        return out; // Pending
    }
    out.state = RemoteState::Failed;
    if (!last.answer) {
        out.cause = who + ": " + last.cause;
        return out;
    }
    if (!last.answer->fault.empty()) {
        out.cause = who + ": " + last.answer->fault;
        return out;
    }
    out.state = RemoteState::Answered;
    answer = std::move(last.answer);
    return out;
}

RemoteLook RemoteReadings::look(std::string_view name, std::string_view mount,
                                Clock::time_point now, Clock::duration bound) const {
    std::shared_ptr<const ExporterAnswer> answer;
    RemoteLook out = lookAtHost(name, now, bound, answer);
    if (out.state != RemoteState::Answered) {
        return out;
    }
    const std::string who(name);
    out.state = RemoteState::Failed;
    // fs points into the answer, which the local shared pointer keeps alive even if told replaces
    // it meanwhile.
    const RemoteFilesystem* fs = answer->find(mount);
    if (fs == nullptr) {
        out.cause = who + ": " + std::string(mount) + " is not mounted there";
        return out;
    }
    if (!fs->fault.empty()) {
        out.cause = who + ": " + std::string(mount) + ": " + fs->fault;
        return out;
    }
    out.state = RemoteState::Answered;
    out.figures.totalBytes = static_cast<std::int64_t>(fs->size);
    out.figures.freeBytes = static_cast<std::int64_t>(fs->free);
    out.figures.availableBytes = static_cast<std::int64_t>(fs->available);
    return out;
}

std::vector<std::shared_ptr<const ExporterAnswer>> RemoteReadings::answers() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<const ExporterAnswer>> out;
    out.reserve(m_hosts.size());
    for (const Host& slot : m_hosts) {
        out.push_back(slot.listed);
    }
    return out;
}

std::size_t RemoteReadings::toldCount() const {
    const std::lock_guard lock(m_mutex);
    return m_toldCount;
}

} // namespace vistrel
