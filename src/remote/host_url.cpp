/*
 * Takes an http or https URL apart into a HostUrl, or gives a UrlRefusal that carries the first
 * cause found. parseHostUrl checks the raw bytes of the whole text, then goes from left to right:
 * scheme, user info, host, port, and at last path and query. User and password are kept decoded,
 * while the target keeps its escapes, ready for a request line. The HostUrl methods build on each
 * other to put the text together again: origin, then requestUrl with the target, then shownUrl
 * with the user.
 */
#include "remote/host_url.h"

#include <algorithm>
#include <charconv>

namespace vistrel {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Takes hex digits only. Setting bit 0x20 folds "F" to "f", which gives 5 + 10 = 15.
int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// The prefix must be in lower case, since only the text is folded. Folding is limited to letters
// because the bit would also turn other bytes into punctuation: 0x1a would become ":".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return p == (isAsciiLetter(t) ? (t | 0x20) : t); });
}

// Characters a path or query may hold as they are (RFC 3986's unreserved, sub-delims, ':', '@',
// '/', '?' and '%' for escapes): a request line carries them unchanged.
bool isUrlCharacter(char c) {
    constexpr std::string_view kOthers = "-._~!$&'()*+,;=:@/?%[]";
    return isAsciiLetter(c) || isDigit(c) || kOthers.find(c) != std::string_view::npos;
}

bool isHostCharacter(char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '-' || c == '_';
}

// Whether every "%" is followed by two hex digits.
bool wellEscaped(std::string_view text) {
    // An escape needs two characters after the "%", so in "%4" the test 0 + 2 >= 2 refuses it
    // before text[i + 2] is read.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return false;
        }
    }
    return true;
}

// Call it only on text that wellEscaped has passed: it reads two characters after each "%" with no
// check of its own. "%4a" becomes 4 * 16 + 10 = 74, the letter "J".
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

UrlRefusal refused(std::string cause) {
    return UrlRefusal{std::move(cause)};
}

} // namespace

std::string HostUrl::origin() const {
    std::string url = https ? "https://" : "http://";
    // The host is stored without brackets, and a colon in it marks an IPv6 address. Without the
    // brackets its colons would run into the port's.
    url += host.find(':') != std::string::npos ? '[' + host + ']' : host;
    url += ':';
    url += std::to_string(port);
    return url;
}

std::string HostUrl::requestUrl() const {
    return origin() + target;
}

std::string HostUrl::shownUrl() const {
    std::string url = requestUrl();
    // The password's value is not put in; where there is a password but no user, "(user)" shows
    // that credentials are set.
    if (!user.empty() || hasPassword()) {
        const std::size_t afterScheme = url.find("//") + 2;
        url.insert(afterScheme, (user.empty() ? std::string("(user)") : user) + '@');
    }
    return url;
}

std::variant<HostUrl, UrlRefusal> parseHostUrl(std::string_view text, UrlUse use) {
    // The casts matter where char is signed: a byte beyond ASCII would be negative there and miss
    // the upper bound.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f;
        })) {
        return refused("the URL holds a blank, a control character or a byte beyond ASCII");
    }
    HostUrl url;
    std::string_view rest;
    if (startsWithNoCase(text, "https://")) {
        url.https = true;
        rest = text.substr(8);
    } else if (startsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else {
        return refused("the URL must begin with http:// or https://");
    }
    if (rest.find('#') != std::string_view::npos) {
        return refused("the URL has a fragment (#...), which a request cannot carry");
    }

    // Without a path or query the search gives npos, and min turns that into the full length, so
    // the second substr yields an empty text instead of throwing.
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view pathAndQuery = rest.substr(authorityEnd);

    // The last "@" ends the user info, so "a@b@host" has the user "a@b". An "@" in the path is
    // already cut off.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        if (!url.https) {
            return refused("a user or password is allowed only with https (over http it would "
                           "cross the network in clear)");
        }
        std::string_view userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (!wellEscaped(userInfo)) {
            return refused("the user or password has a \"%\" without two hex digits after it");
        }
        // Split before decoding: an escaped colon (%3A) stays part of the user, and any colon
        // after the first belongs to the password.
        const std::size_t colon = userInfo.find(':');
        url.user = percentDecoded(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) {
            url.password = percentDecoded(userInfo.substr(colon + 1));
        }
        if (url.user.empty()) {
            return refused("the URL has a password but no user");
        }
        // The first check saw only the escaped spelling; "%0A" passes it and becomes a line break
        // here.
        const auto hasControl = [](const std::string& decoded) {
            return std::any_of(decoded.begin(), decoded.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        };
        if (hasControl(url.user) || hasControl(url.password)) {
            return refused("the user or password holds an escaped control character");
        }
    }

    std::string_view portText;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return refused("the URL's IPv6 address has no closing \"]\"");
        }
        std::string_view address = authority.substr(1, close - 1);
        if (address.empty() || !std::all_of(address.begin(), address.end(), [](char c) {
                return isHexDigit(c) || c == ':' || c == '.';
            })) {
            return refused("the URL's IPv6 address holds something other than hex digits, \":\" "
                           "and \".\"");
        }
        url.host = address;
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) {
            return refused("the URL has something other than a port after its IPv6 address");
        }
        portText = after.empty() ? std::string_view() : after.substr(1);
        if (!after.empty() && portText.empty()) {
            return refused("the URL has a \":\" but no port after it");
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets does not pass: its
        // other colons land in the port text or its host is empty.
        const std::size_t colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) {
                return refused("the URL has a \":\" but no port after it");
            }
        }
        if (url.host.empty()) {
            return refused("the URL names no machine");
        }
        if (!std::all_of(url.host.begin(), url.host.end(), isHostCharacter)) {
            return refused("the URL's machine name holds something other than letters, digits, "
                           "\".\", \"-\" and \"_\"");
        }
    }
    // Empty means that no port was written, as a lone ":" was refused above.
    if (portText.empty()) {
        url.port = url.https ? 443 : 80;
    } else {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // from_chars stops at the first character it cannot use, so "80x" is caught by the end
        // test, and a number too large for unsigned by the error. The range is tested before the
        // value is narrowed to 16 bits, where 65537 would become 1.
        if (error != std::errc() || end != portText.data() + portText.size() ||
            !std::all_of(portText.begin(), portText.end(), isDigit) || value == 0 ||
            value > 65535) {
            return refused("the URL's port is not a number from 1 to 65535");
        }
        url.port = static_cast<std::uint16_t>(value);
    }

    // isUrlCharacter lets every "%" through, so wellEscaped must still look at what follows it.
    if (!std::all_of(pathAndQuery.begin(), pathAndQuery.end(), isUrlCharacter) ||
        !wellEscaped(pathAndQuery)) {
        return refused("the URL's path or query holds a character a URL must escape");
    }
    const std::size_t question = pathAndQuery.find('?');
    std::string_view path = pathAndQuery.substr(0, question);
    if (use == UrlUse::Server) {
        if (question != std::string_view::npos) {
            return refused("a server's URL takes no query (Vistrel asks its own)");
        }
        // "/prom//" becomes "/prom", and a bare "/" becomes empty.
        while (path.ends_with('/')) {
            path.remove_suffix(1);
        }
        url.target = path;
        return url;
    }
    // Only an empty path gets the default; "/" stays as given.
    url.target = path.empty() ? std::string("/metrics") : std::string(path);
    if (question == std::string_view::npos) {
        url.target += '?';
        url.target += kFilesystemQuery;
    } else {
        // The query is kept with its "?". Even an empty one, as in "/metrics?", keeps the
        // filesystem query from being added.
        url.target += pathAndQuery.substr(question);
    }
    return url;
}

} // namespace vistrel
