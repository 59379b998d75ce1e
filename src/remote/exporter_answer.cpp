#include "remote/exporter_answer.h"

#include "platform/system_mounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

namespace vistrel {

namespace {

constexpr std::string_view kFamily = "node_filesystem_";
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class Series { Size, Free, Available, DeviceError, Other };

constexpr std::array<std::string_view, 3> kFigureWords = {"size", "free bytes", "available bytes"};

bool contains(const auto& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A filesystem as the answer builds it up, series by series.
struct Gathered {
    std::string fsType;
    std::string device;
    std::array<std::optional<double>, 3> figures;
    std::optional<double> deviceError;
    std::string fault;
};

// One sample line, read. Label values are kept only for the series this reader wants.
struct Sample {
    Series series = Series::Other;
    std::optional<std::string> mountPoint;
    std::string fsType;
    std::string device;
    double value = 0;
};

class LineReader {
public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    // Reads the line as one sample; false where it is no sample of the text format.
    bool read(Sample& out) {
        const std::size_t nameStart = m_at;
        if (!more() || !isNameStart(peek())) {
            return false;
        }
        while (more() && isNameChar(peek())) {
            ++m_at;
        }
        out.series = seriesOf(m_line.substr(nameStart, m_at - nameStart));
        bool blank = skipBlanks();
        if (more() && peek() == '{') {
            if (!readLabels(out)) {
                return false;
            }
            blank = skipBlanks();
        }
        if (!blank) {
            return false;
        }
        if (!readValue(out.value)) {
            return false;
        }
        if (skipBlanks() && more() && !readTimestamp()) {
            return false;
        }
        skipBlanks();
        return !more();
    }

private:
    bool more() const { return m_at < m_line.size(); }
    char peek() const { return m_line[m_at]; }

    // Skips blanks; whether there were any.
    bool skipBlanks() {
        const std::size_t start = m_at;
        while (more() && isBlank(peek())) {
            ++m_at;
        }
        return m_at != start;
    }

    static Series seriesOf(std::string_view name) {
        if (!name.starts_with(kFamily)) {
            return Series::Other;
        }
        name.remove_prefix(kFamily.size());
        if (name == "size_bytes") {
            return Series::Size;
        }
        if (name == "free_bytes") {
            return Series::Free;
        }
        if (name == "avail_bytes") {
            return Series::Available;
        }
        if (name == "device_error") {
            return Series::DeviceError;
        }
        return Series::Other;
    }

    bool readLabels(Sample& out) {
        ++m_at; // '{'
        std::vector<std::string_view> seen;
        for (;;) {
            skipBlanks();
            if (!more()) {
                return false;
            }
            if (peek() == '}') {
                ++m_at;
                return true;
            }
            const std::size_t nameStart = m_at;
            if (!isNameStart(peek()) || peek() == ':') {
                return false;
            }
            while (more() && isNameChar(peek()) && peek() != ':') {
                ++m_at;
            }
            std::string_view name = m_line.substr(nameStart, m_at - nameStart);
            if (contains(seen, name)) {
                return false;
            }
            seen.push_back(name);
            skipBlanks();
            if (!more() || peek() != '=') {
                return false;
            }
            ++m_at;
            skipBlanks();
            std::string* keep = nullptr;
            std::string mountPoint;
            if (out.series != Series::Other) {
                if (name == "mountpoint") {
                    keep = &mountPoint;
                } else if (name == "fstype") {
                    keep = &out.fsType;
                } else if (name == "device") {
                    keep = &out.device;
                }
            }
            if (!readQuoted(keep)) {
                return false;
            }
            if (keep == &mountPoint) {
                out.mountPoint = std::move(mountPoint);
            }
            skipBlanks();
            if (more() && peek() == ',') {
                ++m_at;
            } else if (!more() || peek() != '}') {
                return false;
            }
        }
    }

    // A label value in double quotes, with the escapes \\, \" and \n.
    bool readQuoted(std::string* out) {
        if (!more() || peek() != '"') {
            return false;
        }
        ++m_at;
        for (;;) {
            if (!more()) {
                return false;
            }
            char c = peek();
            ++m_at;
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (!more()) {
                    return false;
                }
                const char escaped = peek();
                ++m_at;
                if (escaped == 'n') {
                    c = '\n';
                } else if (escaped == '\\' || escaped == '"') {
                    c = escaped;
                } else {
                    return false;
                }
            }
            if (out != nullptr) {
                *out += c;
            }
        }
    }

    std::string_view token() {
        const std::size_t start = m_at;
        while (more() && !isBlank(peek())) {
            ++m_at;
        }
        return m_line.substr(start, m_at - start);
    }

    // A float as Go writes one: digits, a fraction, an exponent, or NaN and ±Inf.
    bool readValue(double& out) {
        std::string_view text = token();
        const bool plus = text.starts_with('+');
        if (plus) {
            text.remove_prefix(1);
        }
        if (text.empty() || text.starts_with('+') || (plus && text.starts_with('-'))) {
            return false;
        }
        const bool negative = text.starts_with('-');
        std::string_view word = negative ? text.substr(1) : text;
        const auto sameNoCase = [](std::string_view a, std::string_view b) {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(),
                              [](char x, char y) { return (x | 0x20) == (y | 0x20); });
        };
        if (sameNoCase(word, "inf") || sameNoCase(word, "infinity")) {
            out = negative ? -kInfinity : kInfinity;
            return true;
        }
        if (sameNoCase(word, "nan")) {
            out = std::numeric_limits<double>::quiet_NaN();
            return !negative && !plus;
        }
        if (word.empty() || !((word[0] >= '0' && word[0] <= '9') || word[0] == '.')) {
            return false;
        }
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out,
                                                  std::chars_format::general);
        // Out of range (1e400) is an infinity, as Go reads it; refused later as one.
        if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
            out = negative ? -kInfinity : kInfinity;
            return true;
        }
        return error == std::errc() && end == text.data() + text.size();
    }

    bool readTimestamp() {
        std::string_view text = token();
        if (text.starts_with('-')) {
            text.remove_prefix(1);
        }
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    std::string_view m_line;
    std::size_t m_at = 0;
};

// The cause a figure is refused for, or "" where it is a true byte count.
std::string figureFault(const std::optional<double>& value, std::string_view what) {
    const std::string its = std::string(what);
    if (!value) {
        return "the answer lacks its " + its;
    }
    if (std::isnan(*value)) {
        return "the answer gives NaN as its " + its;
    }
    if (std::isinf(*value)) {
        return "the answer gives an infinite " + its;
    }
    if (*value < 0) {
        return "the answer gives a negative " + its;
    }
    if (*value > static_cast<double>(kMaxRemoteBytes)) {
        return "the answer gives an absurd " + its + " (above 1 EiB)";
    }
    if (std::floor(*value) != *value) {
        return "the answer gives a " + its + " that is no whole number of bytes";
    }
    return {};
}

RemoteFilesystem finished(const std::string& mountPoint, Gathered& gathered) {
    RemoteFilesystem fs;
    fs.mountPoint = mountPoint;
    fs.fsType = std::move(gathered.fsType);
    fs.device = std::move(gathered.device);
    fs.fault = std::move(gathered.fault);
    if (fs.fault.empty() && gathered.deviceError && *gathered.deviceError != 0) {
        fs.fault = "the exporter cannot read it (device error)";
    }
    for (std::size_t i = 0; i < kFigureWords.size() && fs.fault.empty(); ++i) {
        fs.fault = figureFault(gathered.figures[i], kFigureWords[i]);
    }
    if (!fs.fault.empty()) {
        return fs;
    }
    const auto bytes = [&](std::size_t i) {
        return static_cast<std::uint64_t>(*gathered.figures[i]);
    };
    fs.size = bytes(0);
    fs.free = bytes(1);
    fs.available = bytes(2);
    if (fs.free > fs.size) {
        fs.fault = "the answer gives more free bytes than its size";
    } else if (fs.available > fs.size) {
        fs.fault = "the answer gives more available bytes than its size";
    }
    if (!fs.fault.empty()) {
        fs.size = fs.free = fs.available = 0;
    }
    return fs;
}

} // namespace

const RemoteFilesystem* ExporterAnswer::find(std::string_view mountPoint) const {
    auto at = std::lower_bound(
        filesystems.begin(), filesystems.end(), mountPoint,
        [](const RemoteFilesystem& fs, std::string_view mount) { return fs.mountPoint < mount; });
    return at != filesystems.end() && at->mountPoint == mountPoint ? &*at : nullptr;
}

std::vector<std::string> ExporterAnswer::offered() const {
    std::vector<const RemoteFilesystem*> candidates;
    for (const RemoteFilesystem& fs : filesystems) {
        const bool printable = std::all_of(fs.mountPoint.begin(), fs.mountPoint.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        });
        if (fs.fault.empty() && fs.size != 0 && fs.mountPoint.starts_with('/') && printable &&
            !isSystemMount(fs.fsType, fs.mountPoint)) {
            candidates.push_back(&fs);
        }
    }
    // A block device mounted twice (a bind mount) once, at its shortest mount point. Devices
    // that are no path ("tmpfs", "server:/export") say nothing of sameness and all stay. One
    // pass to find each device's shortest mount: a machine may have thousands.
    const auto shorter = [](const RemoteFilesystem* a, const RemoteFilesystem* b) {
        return a->mountPoint.size() != b->mountPoint.size()
                   ? a->mountPoint.size() < b->mountPoint.size()
                   : a->mountPoint < b->mountPoint;
    };
    std::map<std::string_view, const RemoteFilesystem*> shortest;
    for (const RemoteFilesystem* fs : candidates) {
        if (fs->device.starts_with('/')) {
            auto [at, added] = shortest.emplace(fs->device, fs);
            if (!added && shorter(fs, at->second)) {
                at->second = fs;
            }
        }
    }
    std::vector<std::string> out;
    for (const RemoteFilesystem* fs : candidates) {
        if (!fs->device.starts_with('/') || shortest.at(fs->device) == fs) {
            out.push_back(fs->mountPoint);
        }
    }
    return out;
}

ExporterAnswer readExporterAnswer(std::string_view body) {
    ExporterAnswer answer;
    std::map<std::string, Gathered, std::less<>> gathered;
    bool anyFilesystemSeries = false;
    int number = 0;
    Sample sample;
    while (!body.empty()) {
        ++number;
        const std::size_t end = std::min(body.find('\n'), body.size());
        std::string_view line = body.substr(0, end);
        body.remove_prefix(std::min(end + 1, body.size()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        line.remove_prefix(first);

        sample.mountPoint.reset();
        sample.fsType.clear();
        sample.device.clear();
        if (!LineReader(line).read(sample)) {
            answer.fault = "the answer is not in the exporter's text format (line " +
                           std::to_string(number) + ")";
            return answer;
        }
        if (sample.series == Series::Other) {
            continue;
        }
        anyFilesystemSeries = true;
        if (!sample.mountPoint) {
            answer.fault = "the answer gives a filesystem without its mount point (line " +
                           std::to_string(number) + ")";
            return answer;
        }
        auto at = gathered.find(*sample.mountPoint);
        if (at == gathered.end()) {
            at = gathered.emplace(std::move(*sample.mountPoint), Gathered{}).first;
            at->second.fsType = sample.fsType;
            at->second.device = sample.device;
        }
        Gathered& fs = at->second;
        if (!fs.fault.empty()) {
            continue;
        }
        if (fs.fsType != sample.fsType || fs.device != sample.device) {
            fs.fault = "the answer gives more than one filesystem mounted there";
            continue;
        }
        std::optional<double>& slot = sample.series == Series::DeviceError
                                          ? fs.deviceError
                                          : fs.figures[static_cast<std::size_t>(sample.series)];
        if (slot) {
            fs.fault = "the answer gives the same series twice";
            continue;
        }
        slot = sample.value;
    }
    if (!anyFilesystemSeries) {
        answer.fault = "the answer names no filesystem (is the exporter's filesystem collector "
                       "off?)";
        return answer;
    }
    answer.filesystems.reserve(gathered.size());
    for (auto& [mountPoint, fs] : gathered) {
        answer.filesystems.push_back(finished(mountPoint, fs));
    }
    return answer;
}

} // namespace vistrel
