#pragma once

#include "platform/disk_space.h"
#include "platform/drive_looks.h"
#include "sampling/disk_answers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vistrel {

// Runs the queries that can block on a filesystem (each row's free-space query, the
// catalog's look at each mount) on worker threads, so that the window's thread never waits
// on a dead network share or a stuck disk for more than a short moment.
//
// - A round (a tick, a refresh, a catalog read) starts a query for each of its paths, waits
//   up to `wait` for their answers (a local disk answers in microseconds, so a round shows
//   its own figures) and gives what it has: an answer of this round, else the last answer kept
//   for the path, else Pending; a query running longer than `bound` is NotResponding.
// - At most one query per path runs or waits at a time: a round finds a stuck query still
//   running and does not start another, so a dead share costs one thread, not one per tick,
//   whether a row or the catalog reached it. A row's query and the catalog's look at one path
//   share that query: the look reads the free space too, and a row's answer tells the look
//   the size, so neither waits behind the other.
// - Looks that no row asked for hold at most `maxLookWorkers` workers; more wait, so dead
//   mounts that no row watches never take the workers that the rows need.
// - One worker, started with the first query, serves every path while queries answer. Only
//   while every worker is held by a query slower than a few milliseconds is one more started
//   (at most `maxWorkers`), so a dead share never holds up the others; a worker that comes
//   back from a stuck query ends again when two others are idle.
// - No thread per query, and once each path has been seen, no heap storage per round.
// - Workers are never joined: one stuck in the kernel may never come back. They hold their
//   own share of the state and their own DiskSpaceSource (from `makeSource`, one each, as a
//   backend's caches are not shared between threads), so the pool may go and the process
//   end while one is stuck.
class QueryPool final : public DiskAnswers, public DriveLooks {
public:
    using Clock = std::chrono::steady_clock;
    using SourceFactory = std::function<std::unique_ptr<DiskSpaceSource>()>;

    struct Options {
        std::chrono::milliseconds wait{50};
        std::chrono::milliseconds bound{2000};
        int maxWorkers = 8;
        // The clock the bound is measured on; the steady clock where empty.
        std::function<Clock::time_point()> now;
        int maxLookWorkers = 4; // the rest serve the four rows, however many mounts are dead
    };

    explicit QueryPool(SourceFactory makeSource);
    QueryPool(SourceFactory makeSource, Options options);
    ~QueryPool() override;
    QueryPool(const QueryPool&) = delete;
    QueryPool& operator=(const QueryPool&) = delete;

    void setBound(std::chrono::milliseconds bound);

    void answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) override;
    void lookAll(const DriveLookFn& look, const std::vector<std::string>& rootPaths,
                 std::vector<std::optional<DriveLook>>& answers) override;

    // Whether a path that the last lookAll got no answer for has answered since: the catalog
    // is then worth reading again, once, as that read takes the late answer rather than
    // looking again.
    bool lateLooksAnswered() const;

    // Worker threads alive now, and started since the pool was made.
    int workers() const;
    int workersStarted() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::vector<std::string> m_lateLooks;
};

} // namespace vistrel
