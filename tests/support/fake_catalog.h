#pragma once

#include "platform/drive_catalog.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel::test {

// The drives a test lists, and their stable names: a catalog whose drives come and go on
// demand. `dirty` says the list changed, until it is read again; the reads are counted.
class FakeCatalog final : public DriveCatalog {
public:
    FakeCatalog() = default;
    explicit FakeCatalog(std::vector<std::string> drives) : list(std::move(drives)) {}

    std::vector<std::string> list{"/", "/home", "/boot"};
    bool dirty = false;
    int reads = 0;
    using DriveCatalog::entries;
    std::vector<std::string> entries(DriveLooks& /*looks*/) override {
        ++reads;
        dirty = false;
        return list;
    }
    bool changed() override { return dirty; }

    // Stable names of drives: name -> drive part.
    std::map<std::string, std::string, std::less<>> stable;
    std::string stableName(std::string_view drivePart, std::size_t limit) override {
        for (const auto& [name, part] : stable) {
            if (part == drivePart && name.size() <= limit) {
                return name;
            }
        }
        return {};
    }
    bool isStableName(std::string_view drivePart) override {
        return drivePart.starts_with("UUID=") || drivePart.starts_with("LABEL=");
    }
    using DriveCatalog::resolve;
    std::string resolve(std::string_view name, std::vector<std::string>& /*others*/) override {
        const auto found = stable.find(name);
        if (found == stable.end()) {
            return {};
        }
        for (const std::string& entry : list) {
            if (entry.substr(0, entry.find(' ')) == found->second) {
                return found->second;
            }
        }
        return {};
    }
};

} // namespace vistrel::test
