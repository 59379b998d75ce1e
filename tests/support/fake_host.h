#pragma once

#include "sampling/query_pool.h"
#include "support/counting_beeper.h"
#include "support/fake_catalog.h"
#include "support/fake_disk.h"
#include "support/fake_memory.h"
#include "support/recording_notifier.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace vistrel::test {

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
    ~FakeHost() { disk.releaseAll(); }
    // Moves the clock that says when a query that has not answered is not responding.
    void advance(std::chrono::milliseconds by) { clock->store(clock->load() + by); }
};

} // namespace vistrel::test
