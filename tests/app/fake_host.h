/*
 * Answers the program's questions about memory, disks, drives and sound from public fields: a test
 * sets them before a call and reads the counters and logs after it. FakeHost holds one of each,
 * ready for a plain run. Catalog entries and disk keys are written differently, "/home" against
 * "/home/", so a new drive needs both forms.
 */
#pragma once

#include "platform/beeper.h"
#include "platform/disk_space.h"
#include "platform/drive_catalog.h"
#include "platform/memory_status.h"

#include <map>
#include <string>
#include <vector>

namespace vistrel::testing {

// Host doubles for widget tests: figures that cannot be produced on demand on a real machine.

class FakeMemory final : public MemorySource {
public:
    MemoryStatus status{37, 16318464, 4000000, 40000000, 30000000};
    bool fail = false;
    int queries = 0;
    // Counts the call even when it fails, and leaves out untouched on failure.
    bool query(MemoryStatus& out) override {
        ++queries;
        if (fail) {
            return false;
        }
        out = status;
        return true;
    }
};

class FakeDisk final : public DiskSpaceSource {
public:
    // std::less<> lets find() take the string_view without building a string.
    std::map<std::string, DiskFigures, std::less<>> drives;
    std::vector<std::string> queried;
    bool query(std::string_view rootPath, DiskFigures& out) override {
        // Logged before the lookup, so queries for absent drives show up too.
        queried.emplace_back(rootPath);
        const auto found = drives.find(rootPath);
        if (found == drives.end()) {
            return false;
        }
        out = found->second;
        return true;
    }
};

class FakeCatalog final : public DriveCatalog {
public:
    std::vector<std::string> list{"/", "/home", "/boot"};
    bool dirty = false;
    int reads = 0;
    std::vector<std::string> entries() override {
        ++reads;
        // Reading the list is what clears the change; changed() alone leaves it set.
        dirty = false;
        return list;
    }
    bool changed() override { return dirty; }

    // Stable names of drives: name -> drive part.
    std::map<std::string, std::string, std::less<>> stable;
    // Searches by value in the map's order: of two names for one drive, "LABEL=a" is tried before
    // "UUID=b", and one longer than limit is passed over.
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
    std::string resolve(std::string_view name) override {
        const auto found = stable.find(name);
        if (found == stable.end()) {
            return {};
        }
        for (const std::string& entry : list) {
            // Compares the part before the first blank, so "/media/usb [STICK]" matches
            // "/media/usb"; an entry without a blank is compared whole.
            if (entry.substr(0, entry.find(' ')) == found->second) {
                return found->second;
            }
        }
        return {};
    }
};

class CountingBeeper final : public Beeper {
public:
    int beeps = 0;
    bool beep() override {
        ++beeps;
        return true;
    }
};

// A complete set of fakes, with the drives of the list present at 1 GiB, 1/4 used.
struct FakeHost {
    FakeMemory memory;
    FakeDisk disk;
    FakeCatalog catalog;
    CountingBeeper beeper;

    FakeHost() {
        for (const char* root : {"/", "/home/", "/boot/"}) {
            disk.drives[root] = DiskFigures{1'073'741'824, 805'306'368, 805'306'368};
        }
    }
};

} // namespace vistrel::testing
