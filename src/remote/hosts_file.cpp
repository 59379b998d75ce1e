/*
 * Turns the hosts text into machines to watch and guards how that text is read from disk.
 * readHostsFile makes sure of a regular file of limited size before it opens it, then passes the
 * text and its directory to parseHostsText, which splits each line with wordsOf and judges it with
 * parseLine. A bad line costs only itself; a failed check on the file, or a password that others
 * may read, leaves hosts and server empty, with a message for it.
 */
#include "remote/hosts_file.h"

#include "platform/host.h"
#include "settings/message_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <variant>

namespace vistrel {

namespace {

// The carriage return is a blank because the file is read in binary: a line ending in CR LF gives
// the same words as one ending in LF.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The words of a line, up to a word that begins with "#".
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i == line.size() || line[i] == '#') {
            break;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) {
            ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool isAbsolutePath(std::string_view path) {
    return path.starts_with('/') || path.starts_with('\\') ||
           (path.size() >= 2 && path[1] == ':'); // a Windows drive letter
}

// Through char8_t the bytes are taken as UTF-8; on Windows a path built from plain char would be
// read in the system's code page.
std::filesystem::path pathOf(const std::string& utf8) {
    return {std::u8string(utf8.begin(), utf8.end())};
}

// Parses one line into `host`; returns the cause where it is bad, "" where it is good.
std::string parseLine(const std::vector<std::string_view>& words, std::string_view baseDir,
                      RemoteHost& host) {
    // Needs at least one word. The star is looked for first because isHostName refuses it. A
    // refusal leaves host partly filled, and the caller drops it.
    const bool server = words[0] == "*";
    if (!server && !isHostName(words[0])) {
        return "a NAME is 1 to 16 letters, digits, \".\", \"_\" or \"-\" (or * for a "
               "Prometheus server), then the URL";
    }
    host.name = words[0];
    if (words.size() < 2) {
        return "the line has a NAME but no URL after it";
    }
    auto url = parseHostUrl(words[1], server ? UrlUse::Server : UrlUse::Exporter);
    if (const auto* refusal = std::get_if<UrlRefusal>(&url)) {
        return refusal->cause;
    }
    host.url = std::get<HostUrl>(std::move(url));
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (!word.starts_with("ca=")) {
            // Never echoed: a password with a blank in it would end up here.
            return "word " + std::to_string(i + 1) + " is neither ca=FILE nor a comment";
        }
        if (!host.caFile.empty()) {
            return "the line has ca=FILE twice";
        }
        word.remove_prefix(3);
        if (word.empty()) {
            return "ca= names no file";
        }
        if (!host.url.https) {
            return "ca=FILE is for https URLs only";
        }
        // With baseDir "/etc/v/", "ca.pem" becomes "/etc/v/ca.pem", while "/ssl/ca.pem" stays as
        // it is. No separator is added here.
        host.caFile =
            isAbsolutePath(word) ? std::string(word) : std::string(baseDir) + std::string(word);
    }
    return {};
}

} // namespace

bool HostsText::holdsPassword() const {
    return (server && server->url.hasPassword()) ||
           std::any_of(hosts.begin(), hosts.end(),
                       [](const RemoteHost& host) { return host.url.hasPassword(); });
}

bool isHostName(std::string_view name) {
    // Plain ASCII ranges do not depend on the locale. With no colon or slash allowed, the name in
    // NAME:MOUNT ends at the first colon.
    return !name.empty() && name.size() <= kMaxHostNameSize &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
           });
}

HostsText parseHostsText(std::string_view text, std::string_view baseDir) {
    HostsText out;
    // Grows together with out.hosts, so an index into one fits the other.
    std::vector<int> lineOfHost;
    int serverLine = 0;
    int number = 0;
    while (!text.empty()) {
        ++number;
        // The last line may lack its newline; both min calls then stop at the text's end. "a\nb"
        // gives "a" and drops 2 characters, then gives "b" and drops 1.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));

        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) {
            continue;
        }
        RemoteHost host;
        std::string cause = parseLine(words, baseDir, host);
        if (cause.empty() && host.name == "*") {
            if (out.server) {
                cause = "* is named on line " + std::to_string(serverLine) +
                        " already (one Prometheus server at most)";
            } else {
                out.server = std::move(host);
                serverLine = number;
                // host has been moved from and must not reach the list of hosts below.
                continue;
            }
        }
        if (cause.empty()) {
            auto same =
                std::find_if(out.hosts.begin(), out.hosts.end(),
                             [&](const RemoteHost& seen) { return seen.name == host.name; });
            if (same != out.hosts.end()) {
                cause = host.name + " is named on line " +
                        std::to_string(lineOfHost[std::distance(out.hosts.begin(), same)]) +
                        " already";
            }
        }
        if (!cause.empty()) {
            // A refused line does not claim its name, so a later good line may still use it.
            out.errors.push_back({number, std::move(cause)});
            continue;
        }
        out.hosts.push_back(std::move(host));
        lineOfHost.push_back(number);
    }
    return out;
}

HostsFile readHostsFile(const std::string& path, bool mustExist) {
    HostsFile out;
    const std::filesystem::path file = pathOf(path);
    const std::string shown = quotedText(path);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        if (mustExist) {
            out.messages.push_back("hosts file " + shown + " not found: no remote drives");
        }
        return out;
    }
    // Links have been followed by now. Besides directories this keeps out pipes and devices, whose
    // reading might never end.
    if (!std::filesystem::is_regular_file(status)) {
        out.messages.push_back("hosts file " + shown + " is not a regular file: no remote drives");
        return out;
    }
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxHostsFileSize) {
        out.messages.push_back("hosts file " + shown + " is larger than " +
                               std::to_string(kMaxHostsFileSize) + " bytes: no remote drives");
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        out.messages.push_back("hosts file " + shown + " cannot be read: no remote drives");
        return out;
    }
    // The file may have grown since its size was taken; what gets parsed stays within the limit.
    text.resize(std::min(text.size(), kMaxHostsFileSize));

    const std::size_t slash = path.find_last_of(std::string("/") + host::pathSeparator());
    const std::string baseDir =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    HostsText parsed = parseHostsText(text, baseDir);
    for (const HostsLineError& bad : parsed.errors) {
        out.messages.push_back(shown + ", line " + std::to_string(bad.line) + ": " + bad.cause +
                               "; the line is left out");
    }
    // Asked only where a password was found, so a shared file without one is accepted. Returning
    // before the moves below keeps every host out, while the messages about bad lines remain.
    if (const std::string remedy = parsed.holdsPassword() ? commandToMakePrivate(path, shown) : "";
        !remedy.empty()) {
        out.messages.push_back("hosts file " + shown +
                               " holds a password and others may read it: no remote drives until "
                               "it is yours alone (" +
                               remedy + ")");
        return out;
    }
    out.hosts = std::move(parsed.hosts);
    out.server = std::move(parsed.server);
    return out;
}

} // namespace vistrel
