#include "remote/exporter_answer.h"

#include "platform/system_mounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <system_error>

// An answer is read in one pass over its bytes, line by line, with no copy of a line and no
// allocation per line: every line's syntax is checked (a garbled line anywhere refuses the whole
// answer), but label values are kept, as views into the answer, only for the series this reader
// wants. Labels as the exporter writes them are taken whole, without a look at each byte; any
// other spelling is read byte by byte, and a value with an escape in it is spelled out into a
// buffer reused from line to line. The filesystems are found again by an open hash of their
// mount points; sorted once, at the end.

namespace vistrel {

namespace {

constexpr std::string_view kFamily = "node_filesystem_";
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class Series { Size, Free, Available, DeviceError, Other };

constexpr std::array<std::string_view, 3> kFigureWords = {"size", "free bytes", "available bytes"};

// A byte's classes in the text format: a table, since each byte of each line is asked.
enum class CharClass : unsigned char { NameStart = 1, NameChar = 2, Blank = 4 };

constexpr unsigned char bit(CharClass what) {
    return static_cast<unsigned char>(what);
}

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool start = letter || c == ':';
        const bool digit = c >= '0' && c <= '9';
        table[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>((start ? bit(CharClass::NameStart) : 0) |
                                       (start || digit ? bit(CharClass::NameChar) : 0) |
                                       (c == ' ' || c == '\t' ? bit(CharClass::Blank) : 0));
    }
    return table;
}();

bool is(char c, CharClass what) {
    return (kClasses[static_cast<unsigned char>(c)] & bit(what)) != 0;
}

// Two short texts alike, compared in place: names and label values are a few bytes, below what
// a call of memcmp is worth.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// A filesystem as the answer builds it up, series by series.
struct Gathered {
    std::string mountPoint;
    std::string fsType;
    std::string device;
    std::array<std::optional<double>, 3> figures;
    std::optional<double> deviceError;
    std::string fault;
};

// One sample line, read. Label values are kept only for the series this reader wants; they
// point into the line or into the reader's buffers, valid until the next line is read.
struct Sample {
    Series series = Series::Other;
    std::optional<std::string_view> mountPoint;
    std::string_view fsType;
    std::string_view device;
    double value = 0;
};

Series seriesOf(std::string_view name) {
    if (name.size() <= kFamily.size() ||
        std::memcmp(name.data(), kFamily.data(), kFamily.size()) != 0) {
        return Series::Other;
    }
    name.remove_prefix(kFamily.size());
    if (same(name, "size_bytes")) {
        return Series::Size;
    }
    if (same(name, "free_bytes")) {
        return Series::Free;
    }
    if (same(name, "avail_bytes")) {
        return Series::Available;
    }
    if (same(name, "device_error")) {
        return Series::DeviceError;
    }
    return Series::Other;
}

class LineReader {
public:
    // Reads a line (no newline in it, its leading blanks gone) as one sample; false where it is
    // no sample of the text format.
    bool read(std::string_view line, Sample& out) {
        m_at = line.data();
        m_end = line.data() + line.size();
        out.series = Series::Other;
        out.mountPoint.reset();
        out.fsType = {};
        out.device = {};
        const char* nameStart = m_at;
        if (!more() || !is(peek(), CharClass::NameStart)) {
            return false;
        }
        // The family's own prefix, compared at once: every line of it has it.
        if (static_cast<std::size_t>(m_end - m_at) > kFamily.size() &&
            std::memcmp(m_at, kFamily.data(), kFamily.size()) == 0) {
            m_at += kFamily.size();
        }
        while (more() && is(peek(), CharClass::NameChar)) {
            ++m_at;
        }
        out.series =
            seriesOf(std::string_view(nameStart, static_cast<std::size_t>(m_at - nameStart)));
        bool blank = skipBlanks();
        if (more() && peek() == '{') {
            if (!readPlainLabels(out) && !readLabels(out)) {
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
    bool more() const { return m_at != m_end; }
    char peek() const { return *m_at; }

    // Skips blanks; whether there were any.
    bool skipBlanks() {
        const char* start = m_at;
        while (more() && is(peek(), CharClass::Blank)) {
            ++m_at;
        }
        return m_at != start;
    }

    // Whether a label of this name was seen before on the line; notes it.
    bool seenBefore(std::string_view name) {
        const auto seen = [name](std::string_view other) { return same(other, name); };
        const auto inlineEnd = m_seen.begin() + std::min(m_seenCount, m_seen.size());
        if (std::any_of(m_seen.begin(), inlineEnd, seen) ||
            std::any_of(m_moreSeen.begin(), m_moreSeen.end(), seen)) {
            return true;
        }
        if (m_seenCount < m_seen.size()) {
            m_seen[m_seenCount] = name;
        } else {
            m_moreSeen.push_back(name); // more labels than a sample of the exporter has
        }
        ++m_seenCount;
        return false;
    }

    // The labels as the exporter writes them: its own names, no blanks and no escapes. Read with
    // no look at each byte; false where the line has them any other way (m_at and the sample's
    // labels as they were), and then readLabels decides.
    bool readPlainLabels(Sample& out) {
        struct Known {
            std::string_view start; // the name, '=' and the opening quote
            std::string_view Sample::*keep;
        };
        static constexpr std::array<Known, 3> kKnown = {{{"device=\"", &Sample::device},
                                                         {"fstype=\"", &Sample::fsType},
                                                         {"mountpoint=\"", nullptr}}};
        const char* at = m_at + 1; // past '{'
        unsigned seen = 0;
        std::array<std::string_view, 3> values;
        for (;;) {
            const std::size_t left = static_cast<std::size_t>(m_end - at);
            std::size_t k = 0;
            while (k < kKnown.size() &&
                   !(left > kKnown[k].start.size() &&
                     std::memcmp(at, kKnown[k].start.data(), kKnown[k].start.size()) == 0)) {
                ++k;
            }
            if (k == kKnown.size() || (seen & (1U << k)) != 0) {
                return false;
            }
            seen |= 1U << k;
            at += kKnown[k].start.size();
            const char* close = at;
            while (close != m_end && *close != '"' && *close != '\\') {
                ++close;
            }
            if (close == m_end || *close != '"') {
                return false;
            }
            values[k] = std::string_view(at, static_cast<std::size_t>(close - at));
            at = close + 1;
            if (at != m_end && *at == ',') {
                ++at;
                continue;
            }
            if (at == m_end || *at != '}') {
                return false;
            }
            break;
        }
        m_at = at + 1;
        if (out.series != Series::Other) {
            for (std::size_t k = 0; k < kKnown.size(); ++k) {
                if ((seen & (1U << k)) == 0) {
                    continue;
                }
                if (kKnown[k].keep != nullptr) {
                    out.*kKnown[k].keep = values[k];
                } else {
                    out.mountPoint = values[k];
                }
            }
        }
        return true;
    }

    bool readLabels(Sample& out) {
        ++m_at; // '{'
        m_seenCount = 0;
        m_moreSeen.clear();
        for (;;) {
            skipBlanks();
            if (!more()) {
                return false;
            }
            if (peek() == '}') {
                ++m_at;
                return true;
            }
            const char* nameStart = m_at;
            if (!is(peek(), CharClass::NameStart) || peek() == ':') {
                return false;
            }
            while (more() && is(peek(), CharClass::NameChar) && peek() != ':') {
                ++m_at;
            }
            const std::string_view name(nameStart, static_cast<std::size_t>(m_at - nameStart));
            if (seenBefore(name)) {
                return false;
            }
            skipBlanks();
            if (!more() || peek() != '=') {
                return false;
            }
            ++m_at;
            skipBlanks();
            std::string_view* keep = nullptr;
            std::string* spelled = nullptr;
            if (out.series != Series::Other) {
                if (same(name, "mountpoint")) {
                    out.mountPoint.emplace();
                    keep = &*out.mountPoint;
                    spelled = &m_spelled[0];
                } else if (same(name, "fstype")) {
                    keep = &out.fsType;
                    spelled = &m_spelled[1];
                } else if (same(name, "device")) {
                    keep = &out.device;
                    spelled = &m_spelled[2];
                }
            }
            if (!readQuoted(keep, spelled)) {
                return false;
            }
            skipBlanks();
            if (more() && peek() == ',') {
                ++m_at;
            } else if (!more() || peek() != '}') {
                return false;
            }
        }
    }

    // A label value in double quotes, with the escapes \\, \" and \n; where `keep` is given, the
    // value is left there: a view into the line, or where it has escapes, into `spelled`.
    bool readQuoted(std::string_view* keep, std::string* spelled) {
        if (!more() || peek() != '"') {
            return false;
        }
        ++m_at;
        const char* start = m_at;
        // The plain run up to the closing quote or the first escape.
        const void* quote = std::memchr(m_at, '"', static_cast<std::size_t>(m_end - m_at));
        const char* runEnd = quote != nullptr ? static_cast<const char*>(quote) : m_end;
        const void* escape = std::memchr(m_at, '\\', static_cast<std::size_t>(runEnd - m_at));
        m_at = escape != nullptr ? static_cast<const char*>(escape) : runEnd;
        if (!more()) {
            return false;
        }
        if (peek() == '"') {
            if (keep != nullptr) {
                *keep = std::string_view(start, static_cast<std::size_t>(m_at - start));
            }
            ++m_at;
            return true;
        }
        if (keep != nullptr) {
            spelled->assign(start, m_at);
        }
        for (;;) {
            if (!more()) {
                return false;
            }
            char c = peek();
            ++m_at;
            if (c == '"') {
                if (keep != nullptr) {
                    *keep = *spelled;
                }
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
            if (keep != nullptr) {
                *spelled += c;
            }
        }
    }

    std::string_view token() {
        const char* start = m_at;
        while (more() && !is(peek(), CharClass::Blank)) {
            ++m_at;
        }
        return {start, static_cast<std::size_t>(m_at - start)};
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
        if (word.empty()) {
            return false;
        }
        if (!((word[0] >= '0' && word[0] <= '9') || word[0] == '.')) {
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

    const char* m_at = nullptr;
    const char* m_end = nullptr;
    // The label names of the line so far: a few in place, any more beyond them.
    std::array<std::string_view, 8> m_seen;
    std::size_t m_seenCount = 0;
    std::vector<std::string_view> m_moreSeen;
    // Mount point, filesystem type and device, where they had to be spelled out.
    std::array<std::string, 3> m_spelled;
};

// The filesystems of an answer in the order first met, found again by mount point through an
// open hash of indices (at most half full).
class GatheredTable {
public:
    GatheredTable() : m_slots(64, kEmpty) {}

    // The filesystem at a mount point; made (and `made` set) where the answer has not named it
    // before.
    Gathered& at(std::string_view mountPoint, bool& made) {
        std::size_t slot = slotOf(mountPoint);
        made = m_slots[slot] == kEmpty;
        if (!made) {
            return m_entries[m_slots[slot]];
        }
        if (2 * (m_entries.size() + 1) > m_slots.size()) {
            grow();
            slot = slotOf(mountPoint);
        }
        m_slots[slot] = static_cast<std::uint32_t>(m_entries.size());
        Gathered& fs = m_entries.emplace_back();
        fs.mountPoint.assign(mountPoint);
        return fs;
    }

    std::vector<Gathered>& entries() { return m_entries; }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    // Where the mount point is, or the empty slot where it would go.
    std::size_t slotOf(std::string_view mountPoint) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = std::hash<std::string_view>{}(mountPoint)&mask;
        while (m_slots[slot] != kEmpty && !same(m_entries[m_slots[slot]].mountPoint, mountPoint)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void grow() {
        m_slots.assign(2 * m_slots.size(), kEmpty);
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
            std::size_t slot = std::hash<std::string_view>{}(m_entries[i].mountPoint) & mask;
            while (m_slots[slot] != kEmpty) {
                slot = (slot + 1) & mask;
            }
            m_slots[slot] = i;
        }
    }

    std::vector<Gathered> m_entries;
    std::vector<std::uint32_t> m_slots;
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

RemoteFilesystem finished(Gathered& gathered) {
    RemoteFilesystem fs;
    fs.mountPoint = std::move(gathered.mountPoint);
    fs.fsType = std::move(gathered.fsType);
    fs.device = std::move(gathered.device);
    fs.fault = std::move(gathered.fault);
    if (fs.fault.empty() && gathered.deviceError && *gathered.deviceError != 0) {
        fs.fault = "the exporter cannot read it (device error)";
    }
    if (fs.fault.empty()) {
        takeFigures(fs, gathered.figures);
    }
    return fs;
}

} // namespace

void takeFigures(RemoteFilesystem& fs, const std::array<std::optional<double>, 3>& figures) {
    for (std::size_t i = 0; i < kFigureWords.size() && fs.fault.empty(); ++i) {
        fs.fault = figureFault(figures[i], kFigureWords[i]);
    }
    if (!fs.fault.empty()) {
        return;
    }
    const auto bytes = [&](std::size_t i) { return static_cast<std::uint64_t>(*figures[i]); };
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
}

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
    GatheredTable gathered;
    LineReader reader;
    bool anyFilesystemSeries = false;
    int number = 0;
    Sample sample;
    const char* at = body.data();
    const char* const end = body.data() + body.size();
    while (at != end) {
        ++number;
        const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* lineEnd = newline != nullptr ? static_cast<const char*>(newline) : end;
        const char* lineStart = at;
        at = newline != nullptr ? lineEnd + 1 : end;
        if (lineEnd != lineStart && lineEnd[-1] == '\r') {
            --lineEnd;
        }
        while (lineStart != lineEnd && is(*lineStart, CharClass::Blank)) {
            ++lineStart;
        }
        if (lineStart == lineEnd || *lineStart == '#') {
            continue;
        }
        const std::string_view line(lineStart, static_cast<std::size_t>(lineEnd - lineStart));

        if (!reader.read(line, sample)) {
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
        bool made = false;
        Gathered& fs = gathered.at(*sample.mountPoint, made);
        if (made) {
            fs.fsType.assign(sample.fsType);
            fs.device.assign(sample.device);
        }
        if (!fs.fault.empty()) {
            continue;
        }
        if (!same(fs.fsType, sample.fsType) || !same(fs.device, sample.device)) {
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
    std::vector<Gathered>& entries = gathered.entries();
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
        return entries[a].mountPoint < entries[b].mountPoint;
    });
    answer.filesystems.reserve(entries.size());
    for (const std::uint32_t i : order) {
        answer.filesystems.push_back(finished(entries[i]));
    }
    return answer;
}

} // namespace vistrel
