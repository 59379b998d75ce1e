/*
 * Turns a tick into at most three GETs to one server: the listing, the rows' history and the rows'
 * figures. Each is sent only if the matching start call of the readings agrees, and its outcome
 * goes back through the matching told call. Queries are built on the caller's thread, then ask()
 * posts the request to m_thread, where the network manager lives.
 */
#include "widgets/server_fetch.h"

#include "widgets/bounded_get.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

// A view without a copy: the body must outlive it.
std::string_view textOf(const QByteArray& body) {
    return {body.constData(), static_cast<std::size_t>(body.size())};
}

// What a query that came back gives, read by `read` (readServerFigures, readServerListing).
// The API answers a refused query with an HTTP error and a JSON body that says why: that cause
// is taken where the body reads as one.
template <typename Answer, typename Read>
ServerOutcome<Answer> outcomeOf(const GetResult& result, Read read) {
    ServerOutcome<Answer> outcome;
    outcome.timedOut = result.timedOut;
    if (result.cause.empty()) {
        // A fault found while reading a body that arrived without a cause stays inside the answer;
        // the outcome's cause remains empty.
        outcome.answer = std::make_shared<const Answer>(read(textOf(result.body)));
        return outcome;
    }
    outcome.cause = result.cause;
    if (result.status >= 400 && !result.body.isEmpty()) {
        std::string fault = read(textOf(result.body)).fault;
        // This prefix must match the wording that the read functions put in fault. With any other
        // fault, a status 400 reply keeps the request's own cause.
        if (fault.starts_with("the server answers with an error")) {
            outcome.cause = std::move(fault);
        }
    }
    return outcome;
}

constexpr std::chrono::milliseconds kListingBound{10000};

} // namespace

ServerFetch::ServerFetch(RemoteHost server, ServerReadings& readings)
    : m_server(std::move(server)), m_readings(readings) {
    m_thread.setObjectName(QStringLiteral("server fetch"));
    // It has no parent, because Qt does not move an object with a parent to another thread.
    m_context = new QObject; // deleted on its own thread by the destructor
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Queued to m_thread, so the manager is created on the thread that uses it. Requests posted
    // later by ask() run after this and find it set.
    QMetaObject::invokeMethod(m_context, [this] {
        m_manager = new QNetworkAccessManager(m_context);
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setAutoDeleteReplies(true);
    });
}

ServerFetch::~ServerFetch() {
    // Set first, so that replies ending during the teardown no longer reach the readings.
    m_stopping = true;
    QMetaObject::invokeMethod(m_context, [context = m_context] { delete context; });
    m_thread.quit();
    // Waits for the thread to end, since the lambdas run there use this object's members.
    m_thread.wait();
}

void ServerFetch::fetch(std::chrono::milliseconds bound, std::span<const ServerRow> rows) {
    const auto now = ServerReadings::Clock::now();
    // Stands before the check for empty rows, so the listing is asked for even when no row needs
    // the server.
    if (m_readings.startListing(now)) {
        // The larger bound wins: 2000 ms becomes 10000, while 15000 stays 15000.
        const int boundMs = static_cast<int>(std::max(bound, kListingBound).count());
        std::string target = queryTarget(m_server.url.target, kListingQuery);
        ask(std::move(target), boundMs, [this](const GetResult& result) {
            m_readings.toldListing(outcomeOf<ServerListing>(result, &readServerListing));
        });
    }
    if (rows.empty()) {
        return;
    }
    std::vector<std::string> instances;
    std::vector<std::string> mounts;
    for (const ServerRow& row : rows) {
        const std::optional<std::string> instance = m_readings.instanceOf(row.machine);
        std::string pattern = instancePattern(row.machine, instance ? &*instance : nullptr);
        // Instances and mounts are collected separately and without duplicates: one machine with
        // rows for "/" and "/home" gives one instance and two mounts. The queries therefore do not
        // learn which mount belongs to which machine.
        if (std::find(instances.begin(), instances.end(), pattern) == instances.end()) {
            instances.push_back(std::move(pattern));
        }
        if (std::find(mounts.begin(), mounts.end(), row.mount) == mounts.end()) {
            mounts.push_back(row.mount);
        }
    }
    const int boundMs = static_cast<int>(bound.count());
    if (m_readings.startHistory(now, rows)) {
        std::string target = queryTarget(m_server.url.target, historyQuery(instances, mounts));
        ask(std::move(target), boundMs,
            [this,
             asked = std::vector<ServerRow>(rows.begin(), rows.end())](const GetResult& result) {
                m_readings.toldHistory(
                    outcomeOf<ServerSlopes>(result, [&asked](std::string_view body) {
                        ServerSlopes slopes = readServerSlopes(body);
                        // Sent along with the answer, so the readings can tell which rows it was
                        // asked for, even those it says nothing about.
                        slopes.asked = asked;
                        return slopes;
                    }));
            });
    }
    // Independent of the history: a refusal here does not hold back a history request already
    // posted above.
    if (!m_readings.startRows(now)) {
        return;
    }
    std::string target = queryTarget(m_server.url.target, rowsQuery(instances, mounts));
    ask(std::move(target), boundMs,
        [this, asked = std::vector<ServerRow>(rows.begin(), rows.end())](const GetResult& result) {
            m_readings.toldRows(outcomeOf<ServerFigures>(result, [&asked](std::string_view body) {
                ServerFigures figures = readServerFigures(body);
                figures.asked = asked;
                return figures;
            }));
        });
}

void ServerFetch::ask(std::string target, int boundMs, std::function<void(const GetResult&)> tell) {
    // The lambda is mutable so that the captured tell can be moved on into the reply's handler.
    QMetaObject::invokeMethod(
        m_context, [this, boundMs, target = std::move(target), tell = std::move(tell)]() mutable {
            boundedGet(*m_manager, m_tls, m_server, target, "application/json", "the server",
                       boundMs, [this, tell = std::move(tell)](const GetResult& result) {
                           // Checked when the reply arrives rather than when it is asked for, as
                           // the destructor may have begun in between.
                           if (!m_stopping) {
                               tell(result);
                           }
                       });
        });
}

} // namespace vistrel
