#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// One filesystem of a remote machine, as its node exporter reports it.
struct RemoteFilesystem {
    std::string mountPoint;
    std::string fsType;
    std::string device;
    // Whole bytes, each checked: finite, not negative, at most kMaxRemoteBytes, and free and
    // available no more than the size.
    std::uint64_t size = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0;
    // Why its figures cannot be trusted ("" where they can): then the figures are 0.
    std::string fault;
};

// An answer of a node exporter (GET /metrics, Prometheus's text format), read for the
// node_filesystem_{size,free,avail}_bytes series and node_filesystem_device_error. The answer
// comes from another machine: anything in it may be wrong, and each fault is found and said,
// never shown as a figure.
struct ExporterAnswer {
    // Why the answer as a whole is no exporter's ("" where it is): not the text format, or no
    // filesystem in it. Then `filesystems` is empty.
    std::string fault;
    // Every mount point the answer gives figures or a fault for, sorted by mount point.
    std::vector<RemoteFilesystem> filesystems;

    // The filesystem at a mount point; nullptr where the answer has none.
    const RemoteFilesystem* find(std::string_view mountPoint) const;
    // The mount points a drive list offers, in order: those with trustworthy figures and a
    // size, that are no pseudo or system filesystem (the rule of the local list), each block
    // device once, at its shortest mount point.
    std::vector<std::string> offered() const;
};

// A filesystem larger than this (1 EiB) is no real one: a value beyond it is refused.
inline constexpr std::uint64_t kMaxRemoteBytes = std::uint64_t{1} << 60;

ExporterAnswer readExporterAnswer(std::string_view body);

// Sets fs's figures from a size, free and available bytes as an answer gives them (none where
// it lacks one), or its fault where one of them is no true byte count or free or available
// bytes exceed the size.
void takeFigures(RemoteFilesystem& fs, const std::array<std::optional<double>, 3>& figures);

} // namespace vistrel
