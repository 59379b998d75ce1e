#include "remote/fleet_names.h"

#include "remote/remote_drive.h"

#include <algorithm>
#include <map>

namespace vistrel {

std::string_view instanceHost(std::string_view instance) {
    const std::size_t colon = instance.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == instance.size()) {
        return instance;
    }
    const std::string_view port = instance.substr(colon + 1);
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return instance;
    }
    const std::string_view host = instance.substr(0, colon);
    // An IPv6 address without brackets has colons of its own: it is all host.
    if (host.find(':') != std::string_view::npos &&
        !(host.starts_with('[') && host.ends_with(']'))) {
        return instance;
    }
    return host;
}

std::vector<MachineName> nameMachines(std::vector<std::string> instances,
                                      std::span<const std::string> taken) {
    std::sort(instances.begin(), instances.end());
    instances.erase(std::unique(instances.begin(), instances.end()), instances.end());
    std::map<std::string_view, int> sharing;
    for (const std::string& instance : instances) {
        ++sharing[instanceHost(instance)];
    }
    std::vector<MachineName> out;
    for (const std::string& instance : instances) {
        const std::string_view host = instanceHost(instance);
        std::string name(sharing[host] > 1 ? std::string_view(instance) : host);
        if (isMachineName(name) && std::find(taken.begin(), taken.end(), name) == taken.end()) {
            out.push_back({std::move(name), instance});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const MachineName& a, const MachineName& b) { return a.name < b.name; });
    // No two names are equal: a whole label is named only where its host part is shared, and
    // then no instance is named by that host part.
    return out;
}

bool mayBeMachine(std::string_view instance, std::string_view name) {
    return instance == name || instanceHost(instance) == name;
}

} // namespace vistrel
