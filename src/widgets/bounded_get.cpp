/*
 * Fetches one HTTP or HTTPS answer without blocking and hands the caller a GetResult with the
 * status, the body and, on failure, a cause in words. boundedGet() builds the request and wires
 * four handlers to the reply, which share one Progress record. The header and data handlers
 * enforce the size limit, the TLS handler notes why a certificate was refused, and the finished
 * handler weighs all of it and calls `done`. An empty cause means success.
 */
#include "widgets/bounded_get.h"

#include <QList>
#include <QNetworkAccessManager>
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
#include <utility>

namespace vistrel {

namespace {

// What is read from the socket ahead of the reader.
constexpr qint64 kReadBufferBytes = qint64{64} << 10;

// What a certificate the handshake refused is refused for.
std::string certificateCause(const QList<QSslError>& errors) {
    // The first error that has its own wording decides, wherever it stands: a self-signed error
    // followed by a host name mismatch reports the other name.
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
    // The empty string stands for no certificate error, and the finished handler tests for it.
    return errors.isEmpty() ? std::string() : std::string("the certificate is not trusted");
}

// Why a request that ended without an answer to read has none; `status` is its HTTP status
// (0 where it got none).
std::string failureCause(QNetworkReply::NetworkError error, int status, std::string_view who) {
    // The status is looked at before the network error because Qt also sets an error for many HTTP
    // failures, and the status says more. The switch below is reached with status 0, or with a 2xx
    // whose transfer broke off.
    if (status >= 300 && status < 400) {
        return std::string(who) + " redirects elsewhere (HTTP " + std::to_string(status) +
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

void boundedGet(QNetworkAccessManager& manager, std::optional<QSslConfiguration>& tls,
                const RemoteHost& remote, const std::string& target, const char* accept,
                std::string_view who, int boundMs, std::function<void(GetResult)> done) {
    // Strict mode makes a malformed address invalid instead of letting Qt repair it into another
    // one.
    QNetworkRequest request(
        QUrl(QString::fromStdString(remote.url.origin() + target), QUrl::StrictMode));
    // A redirect then ends as an ordinary 3xx reply, which failureCause() puts into words, and the
    // user and password are not carried on to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Counts time without progress, not the total: with 5000, five seconds in which no bytes move
    // end the request.
    request.setTransferTimeout(boundMs);
    // Asked for plainly, so that Qt inflates nothing: a small compressed answer could unpack
    // into gigabytes before any limit of ours saw it.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Accept", accept);
    if (!remote.url.user.empty()) {
        // Sent with the first request instead of waiting for a 401. Without a user no header is
        // sent, even if a password is set.
        const QByteArray pair =
            QByteArray::fromStdString(remote.url.user + ':' + remote.url.password);
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    if (remote.url.https) {
        // Built on the first HTTPS request and kept in the caller's optional, so later requests
        // don't read the CA file again. A changed file or a different remote.caFile takes effect
        // only once the caller resets `tls`.
        if (!tls) {
            QSslConfiguration built = QSslConfiguration::defaultConfiguration();
            built.setPeerVerifyMode(QSslSocket::VerifyPeer);
            if (!remote.caFile.empty()) {
                const QList<QSslCertificate> authorities =
                    QSslCertificate::fromPath(QString::fromStdString(remote.caFile));
                // A missing file and one without certificates look the same here. `done` runs
                // before boundedGet() returns in this case, and `tls` stays empty, so the next
                // request tries the file again.
                if (authorities.isEmpty()) {
                    GetResult result;
                    result.cause = "ca=" + remote.caFile + " holds no certificate";
                    done(std::move(result));
                    return;
                }
                // Added to the default authorities, not put in their place.
                built.addCaCertificates(authorities);
            }
            tls = std::move(built);
        }
        request.setSslConfiguration(*tls);
    }

    QNetworkReply* reply = manager.get(request);
    // Without a bound, Qt's HTTP thread reads a fast endless answer in one loop that never gives
    // way to the abort or to the manager's end, and the manager's destructor then waits 5 s for it.
    reply->setReadBufferSize(kReadBufferBytes);
    // Held by a shared pointer because the handlers run after boundedGet() has returned.
    struct Progress {
        QByteArray body;
        bool tooLarge = false;
        std::string certificate;
    };
    auto progress = std::make_shared<Progress>();
    const auto cutOff = [reply, progress] {
        // Set before abort(), which can emit finished before it returns; that handler must already
        // see the flag to tell an oversized answer from a timeout.
        progress->tooLarge = true;
        progress->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutOff] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Stops an answer that announces its size before the body is taken in. Exactly the limit
        // still passes. An answer without a length is caught by the count in the readyRead
        // handler.
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes) {
            cutOff();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, progress, cutOff] {
        // The body was cleared when the reply was cut off; a late signal must not start filling it
        // again.
        if (progress->tooLarge) {
            return;
        }
        // Waiting bytes are counted before they are read, so the body kept here does not outgrow
        // the limit: with 4 MiB (4194304), 4194000 held and 400 waiting is already too much.
        if (progress->body.size() + reply->bytesAvailable() > kMaxAnswerBytes) {
            cutOff();
            return;
        }
        progress->body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [progress](const QList<QSslError>& errors) {
                         // Only notes the reason. The errors are not ignored, so Qt still fails
                         // the handshake and finished follows.
                         progress->certificate = certificateCause(errors);
                     });
    // `who` is copied into a string because the view's text may be gone by the time the reply
    // ends.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, progress, who = std::string(who), done = std::move(done)] {
                         GetResult result;
                         // Without an HTTP answer the attribute is missing and toInt() gives 0,
                         // which failureCause() takes as no status.
                         result.status =
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         const QNetworkReply::NetworkError error = reply->error();
                         // Picks up what arrived after the last readyRead. An aborted reply is
                         // closed and has nothing to read.
                         if (!progress->tooLarge && reply->isOpen()) {
                             progress->body += reply->readAll();
                         }
                         // The order matters: cutOff() also ends in a cancelled operation, so size
                         // is tested before the timeout. The refused certificate comes next, as it
                         // says more than a failed handshake.
                         if (progress->tooLarge || progress->body.size() > kMaxAnswerBytes) {
                             result.cause = "answer too large (over 4 MiB)";
                         } else if (error == QNetworkReply::OperationCanceledError ||
                                    error == QNetworkReply::TimeoutError) {
                             result.cause = "not responding";
                             result.timedOut = true;
                         } else if (!progress->certificate.empty()) {
                             result.cause = progress->certificate;
                         } else {
                             if (error != QNetworkReply::NoError || result.status < 200 ||
                                 result.status >= 300) {
                                 result.cause = failureCause(error, result.status, who);
                             }
                             // The body is passed on even with a cause: a 503 with an explanation
                             // gives "HTTP 503" and its text. The three cases above leave it
                             // empty.
                             result.body = std::move(progress->body);
                         }
                         progress->body.clear();
                         done(std::move(result));
                     });
}

} // namespace vistrel
