#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

// One sample of an instant query's answer: its series' labels and the value at its time.
struct ServerSample {
    std::vector<std::pair<std::string, std::string>> labels; // sorted by name, each name once
    double time = 0;  // seconds since the epoch: when the server evaluated the query
    double value = 0; // as the server gives it: NaN and infinities included, for the caller

    // A label's value; "" where the series has none (as the server counts an empty label).
    std::string_view label(std::string_view name) const;
};

// An answer of a Prometheus server's HTTP API to an instant query (GET /api/v1/query), read
// from its JSON. The answer comes from another machine: a text that is not the API's JSON, an
// error, a warning or a result that is no instant vector is a fault, said in words, and then
// `samples` is empty.
struct ServerAnswer {
    std::string fault;
    std::vector<ServerSample> samples;
};

ServerAnswer readServerAnswer(std::string_view body);

// A text from the server shown in a row's words: printable ASCII alone, at most `limit` bytes.
std::string shownServerText(std::string_view text, std::size_t limit = 160);

} // namespace vistrel
