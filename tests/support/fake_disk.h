#pragma once

#include "platform/disk_space.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::test {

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

} // namespace vistrel::test
