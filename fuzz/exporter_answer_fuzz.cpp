// Arbitrary bytes as a node exporter's answer: the reader must neither crash, hang nor read out
// of bounds, and whatever figures it takes must be true byte counts of one filesystem each; the
// hosts file's reader gets the same bytes, and must never repeat a password in its causes.

#include "remote/exporter_answer.h"

#include "remote/hosts_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

void checkAnswer(std::string_view body) {
    const vistrel::ExporterAnswer answer = vistrel::readExporterAnswer(body);
    expect(answer.fault.empty() || answer.filesystems.empty(), "a refused answer gives nothing");
    for (std::size_t i = 0; i < answer.filesystems.size(); ++i) {
        const vistrel::RemoteFilesystem& fs = answer.filesystems[i];
        expect(i == 0 || answer.filesystems[i - 1].mountPoint < fs.mountPoint,
               "each mount point once, sorted");
        expect(fs.free <= fs.size && fs.available <= fs.size, "free and available within size");
        expect(fs.size <= vistrel::kMaxRemoteBytes, "no absurd size");
        expect(fs.fault.empty() || (fs.size == 0 && fs.free == 0 && fs.available == 0),
               "a faulty filesystem has no figures");
        expect(answer.find(fs.mountPoint) == &fs, "found at its mount point");
    }
    for (const std::string& mount : answer.offered()) {
        const vistrel::RemoteFilesystem* fs = answer.find(mount);
        expect(fs != nullptr && fs->fault.empty() && fs->size != 0,
               "only trustworthy filesystems offered");
    }
}

void checkHosts(std::string_view text) {
    const vistrel::HostsText hosts = vistrel::parseHostsText(text, "/base/");
    for (const vistrel::RemoteHost& host : hosts.hosts) {
        expect(vistrel::isHostName(host.name), "a host's name keeps the rule");
        expect(!host.url.hasPassword() || host.url.https, "a password only with https");
        // The shown URL is the request's, the user put in: nothing of the password.
        std::string shown = host.url.requestUrl();
        if (!host.url.user.empty()) {
            shown.insert(shown.find("//") + 2, host.url.user + '@');
        }
        expect(host.url.shownUrl() == shown, "the shown URL has no password");
    }
    for (const vistrel::HostsLineError& error : hosts.errors) {
        expect(error.line >= 1 && !error.cause.empty(), "a bad line has a number and a cause");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkAnswer(bytes);
    checkHosts(bytes);
    return 0;
}
