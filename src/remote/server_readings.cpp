/*
 * Keeps the state between a server's answers and the rows and lists that show them. Each kind of
 * request goes through a start call, which claims it and stamps the time, and a told call, which
 * releases it and stores the outcome; a start that returned true must be followed by its told
 * call, or that kind is not asked again. Listings build up the machine names, while look combines
 * the last rows' answer with the kept slopes. One mutex guards all that changes after
 * construction.
 */
#include "remote/server_readings.h"

#include "remote/remote_drive.h"

#include <algorithm>
#include <utility>

namespace vistrel {

ServerReadings::ServerReadings(std::string server, std::vector<std::string> exporterNames)
    : m_server(std::move(server)), m_exporterNames(std::move(exporterNames)) {}

bool ServerReadings::startListing(Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    // The interval runs from sending, not from the answer: a listing sent at 0 s and answered at 5
    // s is due again at 60 s. Once m_listed is set, a failed listing waits out the interval too.
    if (!present() || m_listing.out ||
        (m_listed && now - m_listing.sentAt < Clock::duration(kListingEvery))) {
        return false;
    }
    m_listing.out = true;
    m_listing.sentAt = now;
    return true;
}

void ServerReadings::toldListing(const ServerOutcome<ServerListing>& outcome) {
    const std::lock_guard lock(m_mutex);
    m_listing.out = false;
    m_listing.told = true;
    if (!outcome.answer || !outcome.answer->fault.empty()) {
        return; // the lists keep what they have
    }
    // A server that lists no machine yet (it has just started, its first scrapes are to come)
    // is asked again at the next tick, as one that did not answer.
    m_listed = m_listed || !outcome.answer->offered.empty();
    // An instance in this answer has its mounts replaced, not merged; one that is absent keeps its
    // earlier entry.
    for (const auto& [instance, mounts] : outcome.answer->offered) {
        m_seen[instance] = mounts;
    }
    std::vector<std::string> instances;
    instances.reserve(m_seen.size());
    for (const auto& seen : m_seen) {
        instances.push_back(seen.first);
    }
    // Names are worked out anew over every instance seen, so a machine's name can rest on the
    // others. instanceOf needs the result sorted by name, and entries needs each instance in it to
    // be a key of m_seen.
    m_names = nameMachines(std::move(instances), m_exporterNames);
}

bool ServerReadings::startRows(Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    if (!present() || m_rows.out) {
        return false;
    }
    m_rows.out = true;
    m_rows.sentAt = now;
    return true;
}

void ServerReadings::toldRows(ServerOutcome<ServerFigures> outcome) {
    const std::lock_guard lock(m_mutex);
    m_rows.out = false;
    m_rows.told = true;
    // A failure replaces the last good answer too, so that look can report it.
    m_lastRows = std::move(outcome);
}

bool ServerReadings::listed() const {
    const std::lock_guard lock(m_mutex);
    return m_listed;
}

bool ServerReadings::startHistory(Clock::time_point now, std::span<const ServerRow> rows) {
    const std::lock_guard lock(m_mutex);
    // The comparison heeds order: the same rows in another order count as changed and make the
    // query due at once.
    const bool sameRows =
        std::equal(rows.begin(), rows.end(), m_historyRows.begin(), m_historyRows.end());
    if (!present() || m_history.out || rows.empty() ||
        (m_history.told && sameRows && now - m_history.sentAt < Clock::duration(kHistoryEvery))) {
        return false;
    }
    m_history.out = true;
    m_history.sentAt = now;
    m_historyRows.assign(rows.begin(), rows.end());
    return true;
}

void ServerReadings::toldHistory(ServerOutcome<ServerSlopes> outcome) {
    const std::lock_guard lock(m_mutex);
    m_history.out = false;
    m_history.told = true;
    // A history that did not come leaves the last one: its rates change slowly, and the rows
    // fall back on their own estimate only where the server never gave one.
    if (outcome.answer && outcome.answer->fault.empty()) {
        m_slopes = std::move(outcome.answer);
    }
}

std::optional<std::string> ServerReadings::instanceOf(std::string_view machine) const {
    const std::lock_guard lock(m_mutex);
    const auto at = std::lower_bound(
        m_names.begin(), m_names.end(), machine,
        [](const MachineName& name, std::string_view wanted) { return name.name < wanted; });
    if (at == m_names.end() || at->name != machine) {
        return std::nullopt;
    }
    return at->instance;
}

RemoteLook ServerReadings::look(std::string_view machine, std::string_view mount,
                                Clock::time_point now, Clock::duration bound) const {
    RemoteLook out;
    const std::string who(machine);
    // This must come before the block below, since instanceOf takes the same non-recursive mutex.
    const std::optional<std::string> instance = instanceOf(machine);
    ServerOutcome<ServerFigures> last;
    std::shared_ptr<const ServerSlopes> slopes;
    bool overdue = false;
    bool told = false;
    {
        const std::lock_guard lock(m_mutex);
        last = m_lastRows;
        slopes = m_slopes;
        told = m_rows.told;
        // An overdue request outweighs an earlier good answer: with a bound of 2 s, one sent at 10
        // s makes the row not responding just after 12 s.
        overdue = m_rows.out && now - m_rows.sentAt > bound;
    }
    const std::string server = who + ": the server at " + m_server;
    if (overdue || (told && last.timedOut)) {
        out.state = RemoteState::NotResponding;
        out.cause = server + " is not responding";
        return out;
    }
    if (!told) {
        return out; // Pending
    }
    // Failed holds for the two returns that follow; the last return takes its state from
    // lookAtServerRow instead.
    out.state = RemoteState::Failed;
    if (!last.answer) {
        out.cause = server + ": " + last.cause;
        return out;
    }
    if (!last.answer->fault.empty()) {
        out.cause = server + ": " + last.answer->fault;
        return out;
    }
    const ServerRow row{who, std::string(mount)};
    if (std::find(last.answer->asked.begin(), last.answer->asked.end(), row) ==
        last.answer->asked.end()) {
        out.state = RemoteState::Pending; // the row was picked after the last query went out
        return out;
    }
    // The kept slopes may come from a query made for other rows, so they are passed on only where
    // this row was asked for.
    const bool historyOf =
        slopes && std::find(slopes->asked.begin(), slopes->asked.end(), row) != slopes->asked.end();
    return lookAtServerRow(*last.answer, machine, mount, instance ? &*instance : nullptr,
                           std::chrono::duration_cast<std::chrono::milliseconds>(bound),
                           historyOf ? slopes.get() : nullptr);
}

std::vector<std::string> ServerReadings::entries() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const MachineName& name : m_names) {
        const auto seen = m_seen.find(name.instance);
        // The iterator is used unchecked because m_names is built from the keys of m_seen, which
        // are never erased.
        for (const std::string& mount : seen->second) {
            out.push_back(remoteDrivePart(name.name, mount));
        }
    }
    return out;
}

} // namespace vistrel
