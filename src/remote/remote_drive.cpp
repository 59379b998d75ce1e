/*
 * Converts a remote drive between its parts (host and mount point), its escaped text NAME:/MOUNT
 * and a short name NAME:# with a digest, and sets the order in which drives are listed.
 * remoteDrivePart and parseRemoteDrive undo each other's escapes, so an escape added for one
 * applies to both through kEscapes. The character after the colon, "/" or "#", tells the two text
 * forms apart, and hostBefore does that split for every reader. No state is kept between calls.
 */
#include "remote/remote_drive.h"

#include "remote/hosts_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace vistrel {

namespace {

// What a mount point may hold that a drive part cannot: the table's escapes for them.
constexpr std::array<std::pair<char, std::string_view>, 4> kEscapes = {{
    {' ', "\\040"},
    {'\t', "\\011"},
    {'\n', "\\012"},
    {'\\', "\\134"},
}};

// The host name before the colon, where `part` has the form NAME ':' marker. A machine name
// holds no "/" or "#", so the first colon before the marker ends it.
std::string_view hostBefore(std::string_view part, char marker) {
    // Looks for the colon and marker together, because a machine name may hold colons itself:
    // "[::1]:9100:/data" gives "[::1]:9100".
    const std::size_t colon = part.find(std::string{':', marker});
    if (colon == std::string_view::npos || colon + 1 >= part.size()) {
        return {};
    }
    const std::string_view host = part.substr(0, colon);
    if (marker == '#' && host == "*") {
        return host;
    }
    return isMachineName(host) ? host : std::string_view();
}

std::uint64_t digestOf(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a: the same on every system and run
    for (const char c : text) {
        // The cast makes bytes above 127 count alike whether char is signed or not; without it the
        // digest would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Part of the short name's format: isRemoteShortName checks for exactly these lengths, so a change
// makes earlier names unrecognised.
constexpr std::size_t kDigestDigits = 10;
constexpr std::size_t kLongDigestDigits = 16;

void appendHex(std::string& out, std::uint64_t value, std::size_t digits) {
    constexpr std::string_view kHex = "0123456789abcdef";
    for (std::size_t i = 0; i < digits; ++i) {
        // Highest digit first, with leading zeros kept so that the length is fixed: 0x2a in 4
        // digits is "002a". With 10 digits only the low 40 bits of a digest are used.
        out += kHex[(value >> (4 * (digits - 1 - i))) & 0xf];
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a character sorts outside a run of digits: "/" first, a letter as its small form.
int rank(char c) {
    // This puts "/data/x" before "/data-old", so what lies below a directory comes ahead of its
    // similarly named neighbours.
    if (c == '/') {
        return -1;
    }
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
}

// Negative, 0 or positive as `a` reads before, as or after `b` (see listsBefore).
int readingOrder(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared as text and never converted, so a long one cannot overflow.
        // "web2" comes before "web10" because 1 digit is fewer than 2; "web02" and "web2" tie
        // here.
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Two numbers: the one with fewer digits after its leading zeros is the smaller;
            // as many, their digits tell.
            while (i < a.size() && a[i] == '0') {
                ++i;
            }
            while (j < b.size() && b[j] == '0') {
                ++j;
            }
            const std::size_t aStart = i;
            const std::size_t bStart = j;
            while (i < a.size() && isDigit(a[i])) {
                ++i;
            }
            while (j < b.size() && isDigit(b[j])) {
                ++j;
            }
            if (i - aStart != j - bStart) {
                return i - aStart < j - bStart ? -1 : 1;
            }
            if (const int digits =
                    a.substr(aStart, i - aStart).compare(b.substr(bStart, j - bStart));
                digits != 0) {
                return digits;
            }
            // Both runs are already consumed; going on to the increments below would skip a
            // character after each.
            continue;
        }
        if (rank(a[i]) != rank(b[j])) {
            return rank(a[i]) < rank(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One text is the start of the other, and the shorter goes first: "/data" before "/data/x".
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return 0;
}

} // namespace

bool isRemoteDrivePart(std::string_view drivePart) {
    return !hostBefore(drivePart, '/').empty() || isRemoteShortName(drivePart);
}

bool isRemoteShortName(std::string_view drivePart) {
    const std::string_view host = hostBefore(drivePart, '#');
    // The star form has no host to tell drives apart, hence its longer digest. "nas:#" needs 10
    // lowercase hex digits after it, 15 characters in all.
    const std::size_t count = host == "*" ? kLongDigestDigits : kDigestDigits;
    if (host.empty() || drivePart.size() != host.size() + 2 + count) {
        return false;
    }
    const std::string_view digits = drivePart.substr(host.size() + 2);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string remoteDrivePart(std::string_view host, std::string_view mount) {
    std::string part(host);
    part += ':';
    for (const char c : mount) {
        bool escaped = false;
        // The backslash is escaped too, or a mount point that really contains "\040" would come
        // back with a space. It is written as "\134040", which parses to a backslash and then
        // "040".
        for (const auto& [plain, escape] : kEscapes) {
            if (c == plain) {
                part += escape;
                escaped = true;
            }
        }
        if (!escaped) {
            part += c;
        }
    }
    return part;
}

std::optional<RemoteDrive> parseRemoteDrive(std::string_view text) {
    const std::string_view host = hostBefore(text, '/');
    if (host.empty()) {
        return std::nullopt;
    }
    std::string_view escaped = text.substr(host.size() + 1);
    // A lone "/" is kept as the root. A backslash inside a mount point is written "\134", so a
    // bare one at the end can only be a separator: "nas:/data/" gives "/data".
    if (escaped.size() > 1 && (escaped.ends_with('/') || escaped.ends_with('\\'))) {
        escaped.remove_suffix(1); // the separator a root path ends in
    }
    RemoteDrive drive{std::string(host), {}};
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        bool undone = false;
        for (const auto& [plain, escape] : kEscapes) {
            if (escaped.substr(i).starts_with(escape)) {
                drive.mount += plain;
                // The loop's own increment steps over the escape's last character.
                i += escape.size() - 1;
                undone = true;
                break;
            }
        }
        if (!undone) {
            drive.mount += escaped[i];
        }
    }
    return drive;
}

bool listsBefore(const RemoteDrive& a, const RemoteDrive& b) {
    if (const int host = readingOrder(a.host, b.host); host != 0) {
        return host < 0;
    }
    if (const int mount = readingOrder(a.mount, b.mount); mount != 0) {
        return mount < 0;
    }
    // Breaks ties such as "web02" and "web2" by plain comparison, so only identical drives count
    // as equal and the sorted order does not depend on the input's.
    return std::tie(a.host, a.mount) < std::tie(b.host, b.mount);
}

std::string remoteShortName(std::string_view host, std::string_view mount) {
    // A host too long to show goes into the digest together with the mount point, giving 19
    // characters in all. A shorter host stays readable and only the mount is digested, for at most
    // 16 + 2 + 10 = 28.
    if (host.size() > kMaxHostNameSize) {
        std::string name = "*:#";
        appendHex(name, digestOf(remoteDrivePart(host, mount)), kLongDigestDigits);
        return name;
    }
    std::string name(host);
    name += ":#";
    appendHex(name, digestOf(mount), kDigestDigits);
    return name;
}

std::string_view shortNameHost(std::string_view shortName) {
    // The result is a view into shortName and lives no longer than its text. It is "*" where the
    // host was too long to be named.
    return isRemoteShortName(shortName) ? hostBefore(shortName, '#') : std::string_view();
}

} // namespace vistrel

namespace vistrel {

bool isMachineName(std::string_view name) {
    // Wider than isHostName: colons and brackets let an address with a port through. "*" is still
    // refused, so no machine can be mistaken for the star form of a short name.
    return !name.empty() && name.size() <= kMaxMachineNameSize && !name.ends_with(':') &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-' || c == ':' || c == '[' || c == ']';
           });
}

} // namespace vistrel
