#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The host part of a Prometheus `instance` label: the label without a trailing ":PORT"
// ("web-03:9100" -> "web-03", "[::1]:9100" -> "[::1]"); the label itself where it has no port.
std::string_view instanceHost(std::string_view instance);

// A machine a Prometheus server scrapes, as the drive lists name it.
struct MachineName {
    std::string name;     // "web-03", or the whole label where its host part is not unique
    std::string instance; // "web-03:9100"

    bool operator==(const MachineName&) const = default;
};

// Names the machines behind a server's instances: each by the host part of its label, or by the
// whole label where two of them share a host part. A name that `taken` holds (a line of the
// hosts file names that machine itself, and wins) and an instance that no drive part could name
// (isMachineName) are left out. Sorted by name; an instance given twice counts once.
std::vector<MachineName> nameMachines(std::vector<std::string> instances,
                                      std::span<const std::string> taken);

// Whether the instance is the machine `name` could stand for before its server was asked: the
// whole label, or its host part.
bool mayBeMachine(std::string_view instance, std::string_view name);

} // namespace vistrel
