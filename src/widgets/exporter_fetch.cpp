#include "widgets/exporter_fetch.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <string>
#include <utility>

namespace vistrel {

namespace {

// What is read from the socket ahead of the reader.
constexpr qint64 kReadBufferBytes = qint64{64} << 10;

// What a certificate the handshake refused is refused for.
std::string certificateCause(const QList<QSslError>& errors) {
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::HostNameMismatch:
            return "the certificate is for another name";
        case QSslError::CertificateExpired:
            return "the certificate has expired";
        case QSslError::CertificateNotYetValid:
            return "the certificate is not valid yet";
        default:
            break;
        }
    }
    return errors.isEmpty() ? std::string() : std::string("the certificate is not trusted");
}

// Why a request that ended without an answer to read has none; `status` is its HTTP status
// (0 where it got none).
std::string failureCause(QNetworkReply::NetworkError error, int status) {
    if (status >= 300 && status < 400) {
        return "the exporter redirects elsewhere (HTTP " + std::to_string(status) +
               "), which is not followed";
    }
    if (status == 401) {
        return "the user or password is refused (HTTP 401)";
    }
    if (status != 0 && (status < 200 || status >= 300)) {
        return "HTTP " + std::to_string(status);
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return "connection refused";
    case QNetworkReply::HostNotFoundError:
        return "the name does not resolve";
    case QNetworkReply::RemoteHostClosedError:
        return "the connection was closed before the answer";
    case QNetworkReply::SslHandshakeFailedError:
        return "the TLS handshake failed";
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return "the network is down";
    case QNetworkReply::ProtocolFailure:
        return "the answer is no HTTP";
    default:
        return "the request failed";
    }
}

} // namespace

ExporterFetch::ExporterFetch(std::vector<RemoteHost> hosts, RemoteReadings& readings,
                             std::function<void()> told)
    : m_hosts(std::move(hosts)), m_readings(readings), m_told(std::move(told)) {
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
    QNetworkRequest request(
        QUrl(QString::fromStdString(remote.url.requestUrl()), QUrl::StrictMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(boundMs);
    // Asked for plainly, so that Qt inflates nothing: a small compressed answer could unpack
    // into gigabytes before any limit of ours saw it.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Accept", "text/plain");
    if (!remote.url.user.empty()) {
        const QByteArray pair =
            QByteArray::fromStdString(remote.url.user + ':' + remote.url.password);
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    if (remote.url.https) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!remote.caFile.empty()) {
            const QList<QSslCertificate> authorities =
                QSslCertificate::fromPath(QString::fromStdString(remote.caFile));
            if (authorities.isEmpty()) {
                tell(host,
                     HostOutcome{nullptr, "ca=" + remote.caFile + " holds no certificate", false});
                return;
            }
            tls.addCaCertificates(authorities);
        }
        request.setSslConfiguration(tls);
    }

    QNetworkReply* reply = m_managers[static_cast<std::size_t>(host)]->get(request);
    // Without a bound, Qt's HTTP thread reads a fast endless answer in one loop that never gives
    // way to the abort or to the manager's end, and the manager's destructor then waits 5 s for it.
    reply->setReadBufferSize(kReadBufferBytes);
    struct Progress {
        QByteArray body;
        bool tooLarge = false;
        std::string certificate;
    };
    auto progress = std::make_shared<Progress>();
    const auto cutOff = [reply, progress] {
        progress->tooLarge = true;
        progress->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutOff] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes) {
            cutOff();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, progress, cutOff] {
        if (progress->tooLarge) {
            return;
        }
        if (progress->body.size() + reply->bytesAvailable() > kMaxAnswerBytes) {
            cutOff();
            return;
        }
        progress->body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [progress](const QList<QSslError>& errors) {
                         progress->certificate = certificateCause(errors);
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, host, reply, progress] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        HostOutcome outcome;
        if (progress->tooLarge) {
            outcome.cause = "answer too large (over 4 MiB)";
        } else if (error == QNetworkReply::OperationCanceledError ||
                   error == QNetworkReply::TimeoutError) {
            outcome.cause = "not responding";
            outcome.timedOut = true;
        } else if (!progress->certificate.empty()) {
            outcome.cause = progress->certificate;
        } else if (error != QNetworkReply::NoError || status < 200 || status >= 300) {
            outcome.cause = failureCause(error, status);
        } else {
            progress->body += reply->readAll();
            if (progress->body.size() > kMaxAnswerBytes) {
                outcome.cause = "answer too large (over 4 MiB)";
            } else {
                outcome.answer = std::make_shared<const ExporterAnswer>(readExporterAnswer(
                    std::string_view(progress->body.constData(),
                                     static_cast<std::size_t>(progress->body.size()))));
            }
        }
        progress->body.clear();
        tell(host, std::move(outcome));
    });
}

} // namespace vistrel
