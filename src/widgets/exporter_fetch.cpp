#include "widgets/exporter_fetch.h"

#include "widgets/bounded_get.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>

#include <memory>
#include <string>
#include <utility>

namespace vistrel {

ExporterFetch::ExporterFetch(std::vector<RemoteHost> hosts, RemoteReadings& readings,
                             std::function<void()> told)
    : m_hosts(std::move(hosts)), m_readings(readings), m_told(std::move(told)),
      m_tls(m_hosts.size()) {
    m_thread.setObjectName(QStringLiteral("exporter fetch"));
    m_context = new QObject; // deleted on its own thread by the destructor
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // A manager per host: a manager keeps its connections open for the next request, and a
    // TLS connection that one line's ca=FILE trusted must not carry another line's request.
    QMetaObject::invokeMethod(m_context, [this] {
        for (std::size_t i = 0; i < m_hosts.size(); ++i) {
            auto* manager = new QNetworkAccessManager(m_context);
            manager->setProxy(QNetworkProxy::NoProxy);
            manager->setAutoDeleteReplies(true);
            m_managers.push_back(manager);
        }
    });
}

ExporterFetch::~ExporterFetch() {
    m_stopping = true;
    // The manager and its replies go with their context, on their own thread: an answer under
    // way is dropped, and nothing of it is told.
    QMetaObject::invokeMethod(m_context, [context = m_context] { delete context; });
    m_thread.quit();
    m_thread.wait();
}

void ExporterFetch::fetch(std::chrono::milliseconds bound) {
    const auto now = RemoteReadings::Clock::now();
    const int boundMs = static_cast<int>(bound.count());
    for (int host = 0; host < static_cast<int>(m_hosts.size()); ++host) {
        if (m_readings.startFetch(host, now)) {
            QMetaObject::invokeMethod(m_context,
                                      [this, host, boundMs] { startRequest(host, boundMs); });
        }
    }
}

void ExporterFetch::tell(int host, HostOutcome outcome) {
    if (m_stopping) {
        return;
    }
    m_readings.told(host, std::move(outcome));
    if (m_told) {
        m_told();
    }
}

void ExporterFetch::startRequest(int host, int boundMs) {
    const RemoteHost& remote = m_hosts[static_cast<std::size_t>(host)];
    const auto index = static_cast<std::size_t>(host);
    boundedGet(*m_managers[index], m_tls[index], remote, remote.url.target, "text/plain",
               "the exporter", boundMs, [this, host](GetResult result) {
                   HostOutcome outcome;
                   outcome.cause = std::move(result.cause);
                   outcome.timedOut = result.timedOut;
                   if (outcome.cause.empty()) {
                       outcome.answer = std::make_shared<const ExporterAnswer>(readExporterAnswer(
                           std::string_view(result.body.constData(),
                                            static_cast<std::size_t>(result.body.size()))));
                   }
                   tell(host, std::move(outcome));
               });
}

} // namespace vistrel
