#pragma once

#include "remote/hosts_file.h"

#include <QByteArray>
#include <QSslConfiguration>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QNetworkAccessManager;

namespace vistrel {

// How a GET to another machine ended.
struct GetResult {
    int status = 0;        // the HTTP status; 0 where none came
    QByteArray body;       // what was read (an error's answer too), at most kMaxAnswerBytes
    std::string cause;     // "" where a whole 2xx answer came; else why not ("connection refused")
    bool timedOut = false; // the request gave up after its bound
};

// The largest answer read; a longer one is cut off and refused as too large.
inline constexpr qint64 kMaxAnswerBytes = qint64{4} << 20;

// One GET of `target` (a path and query) from `remote`, on the manager's thread, as the exporters
// and the server are asked: with the user's basic-auth password in a header where the URL has
// one, certificates checked against the system's store (and the line's ca=FILE), no redirect
// followed (`who` names the other side in its cause: "the exporter"), no proxy, no cache, no
// compression asked for, the answer cut off beyond kMaxAnswerBytes and given up after `boundMs`.
// `done` runs once, on the manager's thread; not at all where the manager goes first.
// `tls` keeps the line's TLS configuration between its requests: built at the first `https`
// request (the system's store and the line's ca=FILE, read then), since building it means reading
// and parsing the certificates, which cost more than the rest of the request; the hosts file, and
// so its ca=FILE, is read once at start. A ca=FILE that holds no certificate is read again at the
// next request.
void boundedGet(QNetworkAccessManager& manager, std::optional<QSslConfiguration>& tls,
                const RemoteHost& remote, const std::string& target, const char* accept,
                std::string_view who, int boundMs, std::function<void(GetResult)> done);

} // namespace vistrel
