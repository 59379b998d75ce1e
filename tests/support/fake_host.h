#pragma once

#include "platform/beeper.h"
#include "platform/disk_space.h"
#include "platform/drive_catalog.h"
#include "platform/memory_status.h"
#include "platform/notifier.h"
#include "sampling/query_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel::test {

// Host doubles for widget tests: figures that cannot be produced on demand on a real machine.

// The memory watch's thread reads it while the memory rate runs; a test sets the fields while
// the rate is 0, or through change().
class FakeMemory final : public MemorySource {
public:
    MemoryStatus status{37, 16318464, 4000000, 40000000, 30000000};
    bool fail = false;
    std::atomic<int> queries{0};
    void change(std::int64_t availPhys) {
        std::lock_guard lock(m_gate);
        status.availPhys = availPhys;
    }
    bool query(MemoryStatus& out) override {
        std::lock_guard lock(m_gate);
        ++queries;
        if (fail) {
            return false;
        }
        out = status;
        return true;
    }

private:
    std::mutex m_gate;
};

// Figures by root path. The queries run on the window's worker threads; a test changes the
// figures between ticks, while no query runs. A path can be made to hang (its queries wait
// until it is released), as a dead network share does.
class FakeDisk final : public DiskSpaceSource {
public:
    std::map<std::string, DiskFigures, std::less<>> drives;
    std::vector<std::string> queried;
    void hang(std::string rootPath) {
        std::lock_guard lock(m_gate);
        m_hung = std::move(rootPath);
    }
    void release() {
        std::lock_guard lock(m_gate);
        m_hung.clear();
        m_released.notify_all();
    }
    bool query(std::string_view rootPath, DiskFigures& out) override {
        std::unique_lock lock(m_gate);
        queried.emplace_back(rootPath);
        m_released.wait(lock, [&] { return m_hung.empty() || rootPath != m_hung; });
        const auto found = drives.find(rootPath);
        if (found == drives.end()) {
            return false;
        }
        out = found->second;
        return true;
    }

private:
    std::mutex m_gate;
    std::condition_variable m_released;
    std::string m_hung;
};

// What each worker of the pool queries: the one FakeDisk, kept alive by every worker that
// may still be in one of its queries.
class SharedFakeDisk final : public DiskSpaceSource {
public:
    explicit SharedFakeDisk(std::shared_ptr<FakeDisk> disk) : m_disk(std::move(disk)) {}
    bool query(std::string_view rootPath, DiskFigures& out) override {
        return m_disk->query(rootPath, out);
    }

private:
    std::shared_ptr<FakeDisk> m_disk;
};

class FakeCatalog final : public DriveCatalog {
public:
    std::vector<std::string> list{"/", "/home", "/boot"};
    bool dirty = false;
    int reads = 0;
    std::vector<std::string> entries(DriveLooks&) override {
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

class CountingBeeper final : public Beeper {
public:
    int beeps = 0;
    bool beep() override {
        ++beeps;
        return true;
    }
};

// Records the notices that would reach the desktop, one line per call.
class RecordingNotifier final : public Notifier {
public:
    void show(int slot, const Notice& notice) override {
        calls.push_back("show " + std::to_string(slot) + ": " + notice.summary);
        notices.push_back(notice);
    }
    void withdraw(int slot) override { calls.push_back("withdraw " + std::to_string(slot)); }

    std::vector<std::string> calls;
    std::vector<Notice> notices;
};

// A complete set of fakes, with the drives of the list present at 1 GiB, 1/4 used. The disk is
// queried through a real pool of workers, whose bound runs on a clock the test moves.
struct FakeHost {
    using Clock = QueryPool::Clock;

    FakeMemory memory;
    std::shared_ptr<FakeDisk> sharedDisk = std::make_shared<FakeDisk>();
    FakeDisk& disk = *sharedDisk;
    std::shared_ptr<std::atomic<Clock::duration>> clock =
        std::make_shared<std::atomic<Clock::duration>>(std::chrono::hours(1));
    QueryPool queries{[disk = sharedDisk] { return std::make_unique<SharedFakeDisk>(disk); },
                      QueryPool::Options{std::chrono::milliseconds(500),
                                         std::chrono::milliseconds(2000), 8,
                                         [clock = clock] { return Clock::time_point(*clock); }}};
    FakeCatalog catalog;
    CountingBeeper beeper;
    RecordingNotifier notifier;

    FakeHost() {
        for (const char* root : {"/", "/home/", "/boot/"}) {
            disk.drives[root] = DiskFigures{1'073'741'824, 805'306'368, 805'306'368};
        }
    }
    ~FakeHost() { disk.release(); }
    // Moves the clock that says when a query that has not answered is not responding.
    void advance(std::chrono::milliseconds by) { clock->store(clock->load() + by); }
};

} // namespace vistrel::test
