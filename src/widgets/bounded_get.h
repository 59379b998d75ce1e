#pragma once

#include "remote/hosts_file.h"

#include <QByteArray>

#include <functional>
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
void boundedGet(QNetworkAccessManager& manager, const RemoteHost& remote, const std::string& target,
                const char* accept, std::string_view who, int boundMs,
                std::function<void(GetResult)> done);

} // namespace vistrel
