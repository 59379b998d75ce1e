#pragma once

#include "remote/remote_readings.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

// The queries Vistrel asks a Prometheus server, and what it reads from their answers. Two kinds:
// - the listing (kListingQuery): every filesystem of every instance, for the drive lists, asked
//   now and then (ServerReadings says when);
// - the rows' query (rowsQuery): the figures of the filesystems the rows watch, with whether
//   each machine is up and when it was last scraped, one query for all rows, at each tick.

// A row that watches a filesystem of a server's machine.
struct ServerRow {
    std::string machine; // its name in the lists (fleet_names.h)
    std::string mount;

    bool operator==(const ServerRow&) const = default;
};

// Every filesystem with its size, the labels the lists need and nothing more (no job, no target
// labels), so that a fleet of 10,000 filesystems answers in about a megabyte.
inline constexpr std::string_view kListingQuery =
    "max by (instance, mountpoint, fstype, device) (node_filesystem_size_bytes)";

// The filesystems each instance offers (the rule of ExporterAnswer::offered), by instance.
struct ServerListing {
    std::string fault; // the answer is none the lists can take; then `offered` is empty
    std::map<std::string, std::vector<std::string>, std::less<>> offered;
};
ServerListing readServerListing(std::string_view body);

// A regular expression (RE2, as PromQL's =~ takes it) that matches `text` alone.
std::string regexEscaped(std::string_view text);
// The `instance` pattern a row's machine is asked by: its instance where the listing named it,
// else any instance it may stand for (the whole label, or the host part with a port).
std::string instancePattern(std::string_view machine, const std::string* instance);

// The rows' query, for the instance patterns and the mount points of the rows (each once):
// up, the time of the last scrape (a series labelled vistrel_sample="time") and the
// node_filesystem_{size,free,avail}_bytes series of those mount points.
std::string rowsQuery(std::span<const std::string> instancePatterns,
                      std::span<const std::string> mounts);

// The history query, for the same patterns and mount points: the rate of each filesystem's
// available bytes over up to the last kHistory (deriv, a least-squares line), for those of
// which the server holds at least kLeastHistory.
std::string historyQuery(std::span<const std::string> instancePatterns,
                         std::span<const std::string> mounts);
inline constexpr std::chrono::hours kHistory{6};
inline constexpr std::chrono::minutes kLeastHistory{10};

// The answer to the history query: bytes a second, by instance and mount point.
struct ServerSlopes {
    std::string fault;
    std::map<std::pair<std::string, std::string>, double> slopes;
    std::vector<ServerRow> asked;
};
ServerSlopes readServerSlopes(std::string_view body);

// The path and query of the API's instant query for `promql`, below the server URL's path.
std::string queryTarget(std::string_view prefix, std::string_view promql);

// The answer to the rows' query.
struct ServerFigures {
    std::string fault;      // the answer as a whole cannot be used
    double evaluatedAt = 0; // the server's clock when it answered (seconds since the epoch)
    struct Instance {
        double up = 0;         // 1 where the last scrape reached the machine
        double scrapedAt = -1; // when it was scraped (-1: not said)
        bool twice = false;    // the server has two series for it (two jobs)
        bool upSeen = false;
        bool timeSeen = false;
    };
    std::map<std::string, Instance, std::less<>> instances;
    std::map<std::pair<std::string, std::string>, std::array<std::optional<double>, 3>> figures;
    std::map<std::pair<std::string, std::string>, std::string> faults; // a series given twice
    std::vector<ServerRow> asked; // the rows the query was made for
};
ServerFigures readServerFigures(std::string_view body);

// The sample is older than this: the server has not reached the machine for that long.
inline constexpr std::chrono::seconds kStaleSample{300};

// A row's look at the figures: `instance` is the machine's instance where the listing named it;
// the words say "as of HH:MM:SS" (local time) where the scrape is older than `asOfAfter`.
// With `slopes`, a history's rate for the filesystem comes with the figures.
RemoteLook lookAtServerRow(const ServerFigures& answer, std::string_view machine,
                           std::string_view mount, const std::string* instance,
                           std::chrono::milliseconds asOfAfter,
                           const ServerSlopes* slopes = nullptr);

// "as of 12:04:31": the local time of a moment given in seconds since the epoch.
std::string asOfText(double epochSeconds);

} // namespace vistrel
