#pragma once

#include "platform/disk_space.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel::test {

// Drives by root path, as a test sets them: figures a real machine does not give on demand. A
// path it does not know fails, as a gone drive does; a path can be blocked (its queries wait
// until it is released, as on a dead network share) or slowed (a share that answers, slowly).
// The queries may run on worker threads; a test changes `drives` while no query runs, or
// through set(). Records the root paths queried, in the order their queries started.
class FakeDisk final : public DiskSpaceSource {
public:
    std::map<std::string, DiskFigures, std::less<>> drives;
    std::vector<std::string> queried;

    void set(const std::string& rootPath, DiskFigures figures) {
        std::lock_guard lock(m_gate);
        drives[rootPath] = figures;
    }
    void block(std::string rootPath) {
        std::lock_guard lock(m_gate);
        m_blocked.insert(std::move(rootPath));
    }
    void slow(std::string rootPath, std::chrono::milliseconds by) {
        std::lock_guard lock(m_gate);
        m_slow[std::move(rootPath)] = by;
    }
    void release(std::string_view rootPath) {
        std::lock_guard lock(m_gate);
        if (const auto found = m_blocked.find(rootPath); found != m_blocked.end()) {
            m_blocked.erase(found);
        }
        m_released.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(m_gate);
        m_blocked.clear();
        m_released.notify_all();
    }
    // The queries of the path started so far, those still blocked among them.
    int started(std::string_view rootPath) {
        std::lock_guard lock(m_gate);
        return static_cast<int>(std::count(queried.begin(), queried.end(), rootPath));
    }

    bool query(std::string_view rootPath, DiskFigures& out) override {
        std::unique_lock lock(m_gate);
        queried.emplace_back(rootPath);
        m_released.wait(lock, [&] { return !m_blocked.contains(rootPath); });
        if (const auto slow = m_slow.find(rootPath); slow != m_slow.end()) {
            const auto by = slow->second;
            lock.unlock();
            std::this_thread::sleep_for(by);
            lock.lock();
        }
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
    std::set<std::string, std::less<>> m_blocked;
    std::map<std::string, std::chrono::milliseconds, std::less<>> m_slow;
};

// What each worker of a query pool queries: the one FakeDisk, kept alive by every worker that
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

} // namespace vistrel::test
