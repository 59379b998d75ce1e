// Arbitrary bytes as a node exporter's answer: the reader must neither crash, hang nor read out
// of bounds, and whatever figures it takes must be true byte counts of one filesystem each; the
// hosts file's reader gets the same bytes, and must never repeat a password in its causes; so
// does the reader of a Prometheus server's JSON, as the listing and as the rows' answer, whose
// machines must be named once each, and whose rows' figures must be true byte counts too.

#include "remote/exporter_answer.h"

#include "remote/fleet_names.h"
#include "remote/hosts_file.h"
#include "remote/remote_drive.h"
#include "remote/server_answer.h"
#include "remote/server_query.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

void checkServer(std::string_view body) {
    const vistrel::ServerAnswer answer = vistrel::readServerAnswer(body);
    expect(answer.fault.empty() || answer.samples.empty(), "a refused JSON answer gives nothing");
    for (const vistrel::ServerSample& sample : answer.samples) {
        for (std::size_t i = 1; i < sample.labels.size(); ++i) {
            expect(sample.labels[i - 1].first < sample.labels[i].first, "labels sorted, once each");
        }
    }

    const vistrel::ServerListing listing = vistrel::readServerListing(body);
    std::vector<std::string> instances;
    for (const auto& [instance, mounts] : listing.offered) {
        instances.push_back(instance);
        for (const std::string& mount : mounts) {
            expect(mount.starts_with('/'), "only mount points offered");
        }
    }
    const std::vector<vistrel::MachineName> names = vistrel::nameMachines(instances, {});
    for (std::size_t i = 0; i < names.size(); ++i) {
        expect(i == 0 || names[i - 1].name < names[i].name, "each machine named once");
        const auto drive =
            vistrel::parseRemoteDrive(vistrel::remoteDrivePart(names[i].name, "/srv"));
        expect(drive && drive->host == names[i].name && drive->mount == "/srv",
               "a machine's drive part reads back");
    }

    const vistrel::ServerFigures figures = vistrel::readServerFigures(body);
    for (const auto& [key, values] : figures.figures) {
        const vistrel::RemoteLook look =
            vistrel::lookAtServerRow(figures, vistrel::instanceHost(key.first), key.second,
                                     &key.first, std::chrono::milliseconds(2000));
        if (look.state == vistrel::RemoteState::Answered) {
            const vistrel::DiskFigures& f = look.figures;
            expect(f.freeBytes >= 0 && f.availableBytes >= 0, "no negative figure");
            expect(f.freeBytes <= f.totalBytes && f.availableBytes <= f.totalBytes,
                   "free and available within size");
            expect(static_cast<std::uint64_t>(f.totalBytes) <= vistrel::kMaxRemoteBytes,
                   "no absurd size");
        } else {
            expect(!look.cause.empty(), "a row without figures says why");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkAnswer(bytes);
    checkHosts(bytes);
    checkServer(bytes);
    return 0;
}
