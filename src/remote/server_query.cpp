/*
 * Writes the PromQL that asks a Prometheus server about many machines at once, and turns the
 * answers into drive lists, figures, slopes and row states. The queries join escaped instance and
 * mount patterns into one expression, which queryTarget makes into a request path. On the way
 * back, readServerAnswer parses the body and the readers here sort its samples by instance and
 * mount point. lookAtServerRow then judges one row from those tables without asking the server
 * again. The instance label and mount point together are the key that figures, faults and slopes
 * share.
 */
#include "remote/server_query.h"

#include "remote/fleet_names.h"
#include "remote/server_answer.h"

#include <array>
#include <cmath>
#include <ctime>
#include <limits>

namespace vistrel {

namespace {

constexpr std::string_view kFilesystemSeries = "node_filesystem_";
// The order matters: a name's place here is its place in the figures handed to takeFigures, and
// readServerListing puts its one value first, as the size.
constexpr std::array<std::string_view, 3> kFigureSeries = {"size_bytes", "free_bytes",
                                                           "avail_bytes"};

// A PromQL string literal holding `text`.
std::string quoted(std::string_view text) {
    // Comes after regexEscaped, so a backslash is doubled again: the machine "web.1" is the
    // pattern web\.1 and stands in the query as "web\\.1".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string joined(std::span<const std::string> parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) {
            out += '|';
        }
        out += part;
    }
    return out;
}

// The index of a figure series' name in kFigureSeries, or -1.
int figureIndex(std::string_view name) {
    // "node_filesystem_free_bytes" loses the prefix and matches the second entry, giving 1;
    // "node_filesystem_files" matches none and gives -1.
    if (!name.starts_with(kFilesystemSeries)) {
        return -1;
    }
    name.remove_prefix(kFilesystemSeries.size());
    for (std::size_t i = 0; i < kFigureSeries.size(); ++i) {
        if (name == kFigureSeries[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

ServerListing readServerListing(std::string_view body) {
    ServerListing listing;
    ServerAnswer answer = readServerAnswer(body);
    if (!answer.fault.empty()) {
        listing.fault = std::move(answer.fault);
        return listing;
    }
    std::map<std::string, ExporterAnswer, std::less<>> found;
    for (const ServerSample& sample : answer.samples) {
        const std::string_view instance = sample.label("instance");
        const std::string_view mount = sample.label("mountpoint");
        // Without both labels a sample cannot be placed on a machine's mount, so it is passed over
        // and the rest of the listing still counts.
        if (instance.empty() || mount.empty()) {
            continue;
        }
        ExporterAnswer& machine = found[std::string(instance)];
        RemoteFilesystem fs;
        fs.mountPoint = mount;
        fs.fsType = sample.label("fstype");
        fs.device = sample.label("device");
        // The sample's one value goes in as the size, with zeros for the two figures it does not
        // carry.
        takeFigures(fs, {sample.value, 0.0, 0.0});
        machine.filesystems.push_back(std::move(fs));
    }
    for (auto& [instance, machine] : found) {
        auto& list = machine.filesystems;
        // std::unique drops equal neighbours alone, so the list must be sorted by mount point
        // first.
        std::sort(list.begin(), list.end(),
                  [](const RemoteFilesystem& a, const RemoteFilesystem& b) {
                      return a.mountPoint < b.mountPoint;
                  });
        // One mount point twice (two jobs scrape the machine): once.
        list.erase(std::unique(list.begin(), list.end(),
                               [](const RemoteFilesystem& a, const RemoteFilesystem& b) {
                                   return a.mountPoint == b.mountPoint;
                               }),
                   list.end());
        listing.offered.emplace(instance, machine.offered());
    }
    return listing;
}

std::string regexEscaped(std::string_view text) {
    // Puts a backslash before what a regular expression would read as an operator, so "/srv/a.b"
    // does not also match "/srv/aXb".
    constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$";
    std::string out;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string instancePattern(std::string_view machine, const std::string* instance) {
    // A known instance is matched exactly. Otherwise a port may follow the name: "web-03" gives
    // web-03(:[0-9]+)?, which fits "web-03" and "web-03:9100" but not "web-030", as PromQL matches
    // the whole label.
    return instance != nullptr ? regexEscaped(*instance) : regexEscaped(machine) + "(:[0-9]+)?";
}

std::string rowsQuery(std::span<const std::string> instancePatterns,
                      std::span<const std::string> mounts) {
    // One selector serves the three parts of the query, so that up, the scrape time and the
    // figures are asked for the same machines.
    const std::string instances = "instance=~" + quoted(joined(instancePatterns));
    std::vector<std::string> escaped;
    escaped.reserve(mounts.size());
    for (const std::string& mount : mounts) {
        escaped.push_back(regexEscaped(mount));
    }
    // `or` keeps a series of its right side only where no series on its left has the same
    // labels, the name aside: the scrape's time is labelled apart from up's value.
    return "up{" + instances + "} or label_replace(timestamp(up{" + instances +
           "}), \"vistrel_sample\", \"time\", \"\", \"\") or {__name__=~" +
           quoted("node_filesystem_(size|free|avail)_bytes") + "," + instances + ",mountpoint=~" +
           quoted(joined(escaped)) + "}";
}

std::string historyQuery(std::span<const std::string> instancePatterns,
                         std::span<const std::string> mounts) {
    std::vector<std::string> escaped;
    escaped.reserve(mounts.size());
    for (const std::string& mount : mounts) {
        escaped.push_back(regexEscaped(mount));
    }
    // The same selector stands on both sides of "and", which keeps a slope from its left side only
    // where the right side has a series with equal labels.
    const std::string series = "node_filesystem_avail_bytes{instance=~" +
                               quoted(joined(instancePatterns)) + ",mountpoint=~" +
                               quoted(joined(escaped)) + "}";
    const std::string range = "[" + std::to_string(kHistory.count()) + "h]";
    // A sample older than the least history, within the range: the history is that long.
    return "deriv(" + series + range + ") and count_over_time(" + series + range + " offset " +
           std::to_string(kLeastHistory.count()) + "m) > 0";
}

ServerSlopes readServerSlopes(std::string_view body) {
    ServerSlopes out;
    ServerAnswer answer = readServerAnswer(body);
    if (!answer.fault.empty()) {
        out.fault = std::move(answer.fault);
        return out;
    }
    for (const ServerSample& sample : answer.samples) {
        const std::string_view instance = sample.label("instance");
        // Keeping NaN out here leaves it free to mark a doubled key below.
        if (!instance.empty() && std::isfinite(sample.value)) {
            const auto key =
                std::make_pair(std::string(instance), std::string(sample.label("mountpoint")));
            // Two series for one filesystem (two jobs) say nothing sure: neither counts.
            if (!out.slopes.emplace(key, sample.value).second) {
                // The key stays in the map, marked, instead of being erased at once: a third
                // series would otherwise find it free and count as the only one.
                out.slopes[key] = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
    std::erase_if(out.slopes, [](const auto& slope) { return std::isnan(slope.second); });
    return out;
}

std::string queryTarget(std::string_view prefix, std::string_view promql) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string target(prefix);
    target += "/api/v1/query?query=";
    for (const char c : promql) {
        // Unsigned, so that a byte above 0x7f gives an index from 0 to 15 into kHex and not a
        // negative one. A blank becomes "%20" and "{" becomes "%7B".
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            target += c;
        } else {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0xf];
        }
    }
    return target;
}

ServerFigures readServerFigures(std::string_view body) {
    ServerFigures out;
    ServerAnswer answer = readServerAnswer(body);
    if (!answer.fault.empty()) {
        out.fault = std::move(answer.fault);
        return out;
    }
    for (const ServerSample& sample : answer.samples) {
        // Taken before any sample is skipped, so one without an instance still tells when the
        // query ran.
        out.evaluatedAt = std::max(out.evaluatedAt, sample.time);
        const std::string instance(sample.label("instance"));
        const std::string_view name = sample.label("__name__");
        if (instance.empty()) {
            continue;
        }
        if (name == "up") {
            ServerFigures::Instance& at = out.instances[instance];
            // Must come before upSeen is set: the first "up" leaves twice as it was, and a second
            // one for the same instance sets it.
            at.twice = at.twice || at.upSeen;
            at.upSeen = true;
            at.up = sample.value;
        } else if (name.empty() && sample.label("vistrel_sample") == "time") {
            ServerFigures::Instance& at = out.instances[instance];
            at.twice = at.twice || at.timeSeen;
            at.timeSeen = true;
            // A time that is not finite becomes -1, which lookAtServerRow takes for a machine that
            // is down.
            at.scrapedAt = std::isfinite(sample.value) ? sample.value : -1;
        } else if (const int index = figureIndex(name); index >= 0) {
            const auto key = std::make_pair(instance, std::string(sample.label("mountpoint")));
            auto& slot = out.figures[key][static_cast<std::size_t>(index)];
            // Which of two values is right cannot be told, so the fault is noted and
            // lookAtServerRow shows it instead of the figures.
            if (slot) {
                out.faults[key] = "the answer gives the same series twice";
            }
            slot = sample.value;
        }
    }
    return out;
}

std::string asOfText(double epochSeconds) {
    const auto seconds = static_cast<std::time_t>(std::floor(epochSeconds));
    // Asked on the window's thread alone, where the rows' words are made.
    const std::tm* parts = std::localtime(&seconds);
    std::array<char, 32> text{};
    if (parts == nullptr || std::strftime(text.data(), text.size(), "%H:%M:%S", parts) == 0) {
        return "as of an unknown time";
    }
    return std::string("as of ") + text.data();
}

RemoteLook lookAtServerRow(const ServerFigures& answer, std::string_view machine,
                           std::string_view mount, const std::string* instance,
                           std::chrono::milliseconds asOfAfter, const ServerSlopes* slopes) {
    RemoteLook out;
    // Stays so through the early returns below; Answered is set only once the figures have passed.
    out.state = RemoteState::Failed;
    const std::string who(machine);
    const ServerFigures::Instance* found = nullptr;
    const std::string* foundName = nullptr;
    int matches = 0;
    for (const auto& [name, state] : answer.instances) {
        // The count goes on past the first match, because a name without its port may fit several
        // instances.
        if (instance != nullptr ? name == *instance : mayBeMachine(name, machine)) {
            found = &state;
            foundName = &name;
            ++matches;
        }
    }
    const std::string down = who + " is down (the server cannot reach it)";
    // An instance can be in the table with a scrape time alone, and without its "up" it counts as
    // not found.
    if (found == nullptr || !found->upSeen) {
        // A machine the listing named is one the server knew: its samples have gone stale.
        out.cause = instance != nullptr ? down : who + ": the server has no such machine";
        return out;
    }
    if (matches > 1 || found->twice) {
        out.cause = who + ": the server has more than one machine of that name";
        return out;
    }
    // Both times come from the answer, so this computer's clock plays no part in the age.
    const double age = answer.evaluatedAt - found->scrapedAt;
    // Comparing with 1 also catches NaN, which equals nothing.
    if (found->up != 1 || found->scrapedAt < 0 || age > static_cast<double>(kStaleSample.count())) {
        out.cause = down;
        return out;
    }
    const auto key = std::make_pair(*foundName, std::string(mount));
    const auto figures = answer.figures.find(key);
    if (figures == answer.figures.end()) {
        out.cause = who + ": " + std::string(mount) + " is not mounted there";
        return out;
    }
    RemoteFilesystem fs;
    // A doubled series is told in its own words, and its figures never reach takeFigures.
    if (const auto fault = answer.faults.find(key); fault != answer.faults.end()) {
        fs.fault = fault->second;
    } else {
        takeFigures(fs, figures->second);
    }
    if (!fs.fault.empty()) {
        out.cause = who + ": " + std::string(mount) + ": " + fs.fault;
        return out;
    }
    out.state = RemoteState::Answered;
    out.figures.totalBytes = static_cast<std::int64_t>(fs.size);
    out.figures.freeBytes = static_cast<std::int64_t>(fs.free);
    out.figures.availableBytes = static_cast<std::int64_t>(fs.available);
    // The age is in seconds and the limit in milliseconds: with a limit of 30000, an age of 45.5 s
    // gives 45500 and the note is added.
    if (age * 1000 > static_cast<double>(asOfAfter.count())) {
        out.note = asOfText(found->scrapedAt);
    }
    if (slopes != nullptr) {
        // A filesystem without a slope keeps its figures, and availableSlope stays unset.
        if (const auto slope = slopes->slopes.find(key); slope != slopes->slopes.end()) {
            out.availableSlope = slope->second;
        }
    }
    return out;
}

} // namespace vistrel
