#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vistrel {

// The address of a machine's node exporter, as a line of the hosts file gives it:
// http[s]://[user[:password]@]host[:port][/path][?query]. Read strictly: whatever this accepts
// is a request the fetch can make as it stands, and what it refuses is said in words that never
// repeat the URL, so that a password in it goes nowhere.
struct HostUrl {
    bool https = false;
    std::string host; // a name or an IPv4 address; an IPv6 address without its brackets
    std::uint16_t port = 0;
    // The path and query of the request: "/metrics" where the URL has no path, and the
    // filesystem collector alone asked for where it has no query.
    std::string target;
    std::string user; // percent-decoded; both empty where the URL has no user
    std::string password;

    bool hasPassword() const { return !password.empty(); }
    // The URL to fetch, without the user and password (they go in a header of their own).
    std::string requestUrl() const;
    // The scheme, host and port alone ("https://prom.lan:9090"), for a target of one's own.
    std::string origin() const;
    // The URL as messages and tooltips may show it: the user kept, the password never.
    std::string shownUrl() const;
};

// What a URL is refused for, in words a line's message can carry.
struct UrlRefusal {
    std::string cause;
};

// What a URL is for: a node exporter's answer, or a Prometheus server, whose API lies below the
// URL's path (its target: the path without a closing "/", "" for none) and which takes no
// query of the user's, since Vistrel asks its own.
enum class UrlUse { Exporter, Server };

std::variant<HostUrl, UrlRefusal> parseHostUrl(std::string_view text,
                                               UrlUse use = UrlUse::Exporter);

// The query the exporter is asked where a URL has none: its filesystem collector alone, so that
// the answer stays a few kB.
inline constexpr std::string_view kFilesystemQuery = "collect%5B%5D=filesystem";

} // namespace vistrel
