/*
 * Runs a QueryPool and the DiskSampler above it against fake disks that can be slow or blocked, on
 * real worker threads. A tick turns four rows into paths, the pool queries them and waits up to
 * 500 ms, and a late path stays pending while the other rows get their figures. Catalog looks go
 * through the same pool, so a look and a row's query that overlap on one path share a single run
 * and its answer. The bound after which a row is said not to respond is measured on a clock the
 * tests move by hand, while slow disks and the round's wait take real time.
 */
#include "sampling/query_pool.h"

#include "sampling/disk_sampler.h"
#include "support/fake_disk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Used bytes are total less free: 1,073,741,824 - 268,435,456 = 805,306,368, the text the rows are
// expected to show.
constexpr DiskFigures kGiB{1 << 30, 1 << 28, 1 << 28}; // 3/4 used
// The shift is done in 64 bits because 2 << 30 does not fit a 32-bit int. Used is 2,147,483,648 -
// 536,870,912 = 1,610,612,736, so the two sizes can be told apart in a row's text.
constexpr DiskFigures kTwoGiB{std::int64_t{2} << 30, 1 << 29, 1 << 29};

// A pool over slow disks, on a clock the test moves. The wait for a round is generous: only a
// round that starts a blocked query waits it out, and the others must answer within it.
class PooledQueries : public testing::Test {
protected:
    PooledQueries() {
        for (const char* path : {"/a/", "/b/", "/c/", "/d/"}) {
            disks->set(path, kGiB);
        }
    }
    // Runs before the members go and lets out a worker still held in a blocked query, so a test
    // may end with a disk blocked.
    ~PooledQueries() override { disks->releaseAll(); }

    std::unique_ptr<QueryPool> makePool() {
        QueryPool::Options options;
        options.wait = 500ms;
        options.bound = 2000ms;
        // This lambda and the one that makes the disk source copy shared pointers instead of
        // capturing the fixture. A worker that is stuck when the pool goes therefore still has its
        // disks, and the clock stays valid for as long as the options are kept.
        options.now = [clock = clock] { return QueryPool::Clock::time_point(clock->load()); };
        return std::make_unique<QueryPool>(
            [disks = disks] { return std::make_unique<test::SharedFakeDisk>(disks); }, options);
    }
    // Load and store are two steps, not one atomic change, which is enough while the test's own
    // thread alone moves the clock.
    void advance(std::chrono::milliseconds by) { clock->store(clock->load() + by); }

    std::shared_ptr<test::FakeDisk> disks = std::make_shared<test::FakeDisk>();
    std::shared_ptr<std::atomic<QueryPool::Clock::duration>> clock =
        std::make_shared<std::atomic<QueryPool::Clock::duration>>(1h);
};

std::array<RowInput, kDriveRowCount> rows(std::string_view a, std::string_view b,
                                          std::string_view c, std::string_view d) {
    // Rows name drives without the closing separator. The sampler asks the pool for the path with
    // it, so a row on "/a" is counted by the disks under "/a/".
    return {RowInput{a, 0, 1}, RowInput{b, 0, 1}, RowInput{c, 0, 1}, RowInput{d, 0, 1}};
}

TEST_F(PooledQueries, AnswersEachRoundFromOneWorker) {
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    for (int tick = 0; tick < 50; ++tick) {
        const RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
        for (const RowUpdate& row : updates) {
            ASSERT_TRUE(row.figures.has_value()) << "tick " << tick;
            EXPECT_EQ(row.usedText, "805,306,368");
        }
    }
    EXPECT_EQ(pool->workers(), 1) << "fast queries need no second thread";
    // A healthy drive is asked afresh on each tick, so 50 ticks make 50 queries.
    EXPECT_EQ(disks->started("/a/"), 50);
}

TEST_F(PooledQueries, ABlockedRowTurnsNotRespondingAfterTheBoundAndComesBack) {
    disks->block("/b/");
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");

    RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    for (std::size_t row : {0U, 2U, 3U}) {
        EXPECT_TRUE(updates[row].figures.has_value()) << "row " << row + 1 << " is not held up";
        EXPECT_EQ(updates[row].usedText, "805,306,368");
    }
    EXPECT_FALSE(updates[1].figures.has_value()) << "no answer yet, none from before";
    EXPECT_EQ(updates[1].whyUnavailable, "") << "not yet past the bound";
    EXPECT_FALSE(updates[1].beep);

    // The bound is inclusive: at 1999 ms the row is merely pending, and the one millisecond more
    // that makes 2000 turns it to not responding.
    advance(1999ms);
    updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    EXPECT_EQ(updates[1].whyUnavailable, "");
    advance(1ms);
    updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    EXPECT_FALSE(updates[1].figures.has_value());
    EXPECT_EQ(updates[1].whyUnavailable, "/b is not responding");
    EXPECT_EQ(updates[1].usedText, "n/a");
    EXPECT_TRUE(updates[0].figures.has_value() && updates[2].figures.has_value() &&
                updates[3].figures.has_value());
    EXPECT_EQ(disks->started("/b/"), 1) << "a stuck query is never started again";
    // Three ticks so far, hence three queries of the healthy drive against the single one that
    // sticks.
    EXPECT_EQ(disks->started("/a/"), 3);

    // The new figures go in before the release, because the held query may answer at once, and the
    // first answer that shows must already be the 2 GiB one.
    disks->set("/b/", kTwoGiB);
    disks->release("/b/");
    for (int tick = 0; tick < 100 && !updates[1].figures.has_value(); ++tick) {
        std::this_thread::sleep_for(5ms);
        updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    }
    ASSERT_TRUE(updates[1].figures.has_value()) << "back once it answers";
    EXPECT_EQ(updates[1].whyUnavailable, "");
    EXPECT_EQ(updates[1].totalText, "2,147,483,648") << "the total comes back";
    EXPECT_EQ(updates[1].usedText, "1,610,612,736");
    EXPECT_LE(pool->workers(), 2);
}

TEST_F(PooledQueries, RowsOnTwoStuckSharesHoldUpNeitherTheOthersNorEachOther) {
    disks->block("/b/");
    disks->block("/c/");
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    const RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    EXPECT_TRUE(updates[0].figures.has_value());
    EXPECT_FALSE(updates[1].figures.has_value());
    EXPECT_FALSE(updates[2].figures.has_value());
    EXPECT_TRUE(updates[3].figures.has_value());
    EXPECT_EQ(pool->workers(), 3) << "one held by each stuck share, one for the rest";
    for (int tick = 0; tick < 5; ++tick) {
        // Two rows on one path join the query already stuck there, so neither the duplicates nor
        // the repeated ticks take another worker.
        sampler.tick(rows("/b", "/b", "/c", "/c"));
    }
    EXPECT_EQ(disks->started("/b/"), 1);
    EXPECT_EQ(disks->started("/c/"), 1);
    EXPECT_EQ(pool->workers(), 3) << "no thread per tick";
}

TEST_F(PooledQueries, ASlowShareStartsNoThreadPerTick) {
    disks->slow("/a/", 20ms);
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    // A query of 20 ms ends well inside the 500 ms wait, so each tick still gets its figures. If
    // each tick took a new thread, ten ticks would show far more than two starts.
    for (int tick = 0; tick < 10; ++tick) {
        const RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
        EXPECT_TRUE(updates[0].figures.has_value() && updates[3].figures.has_value())
            << "tick " << tick;
    }
    EXPECT_LE(pool->workersStarted(), 2) << "the worker held by the slow share and one more";
}

TEST_F(PooledQueries, AQueryLateForItsRoundLeavesTheLastAnswerShown) {
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    sampler.tick(rows("/a", "/b", "/c", "/d"));
    disks->block("/b/");
    // Different figures let the checks below tell old from new: 805,306,368 must be the first
    // tick's answer, as a fresh one would give 1,610,612,736.
    disks->set("/b/", kTwoGiB);
    advance(1000ms);
    const RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/d"));
    EXPECT_TRUE(updates[1].figures.has_value()) << "within the bound the row keeps its figures";
    EXPECT_EQ(updates[1].usedText, "805,306,368");
    EXPECT_TRUE(updates[1].beep) << "its alarm still stands";
}

TEST_F(PooledQueries, TheProgramCanEndWhileAQueryIsStuck) {
    disks->block("/b/");
    {
        auto pool = makePool();
        // Declared after the pool it refers to, so it is destroyed before it.
        DiskSampler sampler(*pool, '/', ",");
        sampler.tick(rows("/a", "/b", "/c", "/d"));
        EXPECT_EQ(disks->started("/b/"), 1);
    }                      // not joined: the pool goes while its worker is still stuck
    disks->release("/b/"); // the worker comes back to state of its own and ends
    std::this_thread::sleep_for(20ms);
}

// The catalog's looks: 1 GiB for every path, or blocked by the same disks.
DriveLookFn lookThrough(std::shared_ptr<test::FakeDisk> disks) {
    return [disks](const std::string& path, DriveLook& out) {
        DiskFigures figures;
        const bool ok = disks->query(path, figures);
        out.totalBytes = ok ? figures.totalBytes : 0;
        out.figures = ok ? std::optional(figures) : std::nullopt;
        out.label = "L" + path;
    };
}

std::vector<std::string> deadPaths(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back("/dead" + std::to_string(i) + "/");
    }
    return paths;
}

// Ticks until `done` holds for the updates, for at most about two seconds of real time.
template <typename Done>
RowUpdates tickUntil(DiskSampler& sampler, const std::array<RowInput, kDriveRowCount>& rows,
                     Done done) {
    // One tick comes before `done` is first asked, so it is given real updates and not an empty
    // array.
    RowUpdates updates = sampler.tick(rows);
    for (int i = 0; i < 400 && !done(updates); ++i) {
        std::this_thread::sleep_for(5ms);
        updates = sampler.tick(rows);
    }
    return updates;
}

TEST_F(PooledQueries, MoreDeadMountsThanWorkersLeaveTheRowsTheirWorkers) {
    // Twelve dead mounts, none watched, looked at by two catalog reads: at start and when
    // the table changed.
    std::vector<std::string> paths = deadPaths(12);
    for (const std::string& path : paths) {
        disks->block(path);
    }
    paths.push_back("/d/");
    auto pool = makePool();
    std::vector<std::optional<DriveLook>> answers;
    // Thirteen paths are asked for, but the looks stop at four workers. The second read adds none,
    // as those four are still stuck.
    pool->lookAll(lookThrough(disks), paths, answers);
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_LE(pool->workers(), 4) << "looks no row asked for hold half the workers at most";

    DiskSampler sampler(*pool, '/', ",");
    for (int tick = 0; tick < 5; ++tick) {
        const RowUpdates updates = sampler.tick(rows("/a", "/b", "/c", "/a"));
        for (const RowUpdate& row : updates) {
            ASSERT_TRUE(row.figures.has_value()) << "tick " << tick << ": the rows' drives answer";
        }
        // Five steps of 1000 ms go past the 2000 ms bound while the looks are stuck, so the rows
        // on healthy drives are checked on both sides of it.
        advance(1000ms);
    }
    // A row on a dead mount whose look still waits takes that look over: one thread for it.
    const RowUpdates updates = sampler.tick(rows("/a", "/dead11", "/dead11", "/b"));
    EXPECT_FALSE(updates[1].figures.has_value());
    EXPECT_TRUE(updates[0].figures.has_value() && updates[3].figures.has_value());
    int started = 0;
    // Sums the twelve dead paths; the thirteenth entry, /d/, is left out.
    for (int i = 0; i < 12; ++i) {
        const int each = disks->started(paths[static_cast<std::size_t>(i)]);
        EXPECT_LE(each, 1) << paths[static_cast<std::size_t>(i)] << " costs one thread at most";
        started += each;
    }
    EXPECT_EQ(started, 5) << "four looks and the watched one";
    EXPECT_EQ(disks->started("/dead11/"), 1);
    EXPECT_LE(pool->workers(), 8);
}

TEST_F(PooledQueries, ARowAndALookAtOneSlowShareShareOneAnswer) {
    disks->slow("/s/", 700ms); // slower than a round's wait, well within the bound
    disks->set("/s/", kTwoGiB);
    auto pool = makePool();
    std::vector<std::optional<DriveLook>> answers;
    const std::vector<std::string> paths{"/s/"};
    // The read gives up after 500 ms, about 200 ms before the look has its answer; the look itself
    // runs on.
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_FALSE(answers[0].has_value()) << "late for its read";

    // The row asks while the look runs: the look's answer is the row's.
    DiskSampler sampler(*pool, '/', ",");
    // Ticking stops at the first figures, which are the look's. One more tick would start a query
    // of its own and spoil the count of one below.
    const RowUpdates updates =
        tickUntil(sampler, rows("/s", "/a", "/a", "/a"),
                  [](const RowUpdates& u) { return u[0].figures.has_value(); });
    EXPECT_TRUE(updates[0].figures.has_value());
    EXPECT_EQ(updates[0].totalText, "2,147,483,648");
    EXPECT_EQ(disks->started("/s/"), 1) << "the share was asked once for both";

    // The late look is taken by the next read, once, rather than looked for again.
    EXPECT_TRUE(pool->lateLooksAnswered());
    pool->lookAll(lookThrough(disks), paths, answers);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(answers[0]->totalBytes, std::int64_t{2} << 30);
    EXPECT_FALSE(pool->lateLooksAnswered()) << "no read after the one that took it";
    EXPECT_EQ(disks->started("/s/"), 1);
}

TEST_F(PooledQueries, ALateLookIsKeptWhileRowsAskForOtherDrives) {
    disks->slow("/s/", 700ms);
    auto pool = makePool();
    std::vector<std::optional<DriveLook>> answers;
    const std::vector<std::string> paths{"/a/", "/b/", "/s/"};
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_FALSE(answers[2].has_value());
    // Polls up to 400 times, 5 ms apart, for a look that needs about 200 ms more after the read
    // gave up on it.
    for (int i = 0; i < 400 && !pool->lateLooksAnswered(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    // Rows chosen on other drives meanwhile (a user trying one drive after another).
    DiskSampler sampler(*pool, '/', ",");
    // Six refreshes over changing drives put other answers through the pool; the unclaimed look
    // must survive them until a read takes it.
    for (const char* drive : {"/c", "/d", "/e", "/f", "/g", "/h"}) {
        sampler.refresh(rows(drive, "/a", "/b", "/c"));
    }
    ASSERT_TRUE(pool->lateLooksAnswered());
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_TRUE(answers[2].has_value()) << "the late answer is taken";
    EXPECT_EQ(disks->started("/s/"), 1) << "not looked at again";
}

TEST_F(PooledQueries, ALookAskedWhileARowsQueryRunsTakesItsAnswer) {
    disks->slow("/s/", 1200ms); // outlasts the tick's wait and the read's
    disks->set("/s/", kTwoGiB);
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    EXPECT_FALSE(sampler.tick(rows("/s", "/a", "/a", "/a"))[0].figures.has_value()) << "pending";
    std::vector<std::optional<DriveLook>> answers;
    const std::vector<std::string> paths{"/a/", "/s/"};
    // The tick and this read wait at most 500 ms each, so about 1000 ms have passed and the 1200
    // ms query is still running when the read returns.
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_TRUE(answers[0].has_value());
    EXPECT_FALSE(answers[1].has_value());
    for (int i = 0; i < 400 && !pool->lateLooksAnswered(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    // The look function is not run for /s/: the row's query held the path when the look was asked
    // for, so the look is answered from that query's figures.
    pool->lookAll(lookThrough(disks), paths, answers);
    ASSERT_TRUE(answers[1].has_value()) << "the row's answer tells the size";
    EXPECT_EQ(answers[1]->totalBytes, std::int64_t{2} << 30);
    EXPECT_EQ(disks->started("/s/"), 1);
}

TEST_F(PooledQueries, ALookStuckAfterItOnceAnsweredIsNotRespondingAndAnEarlierOneIsTaken) {
    auto pool = makePool();
    std::vector<std::optional<DriveLook>> answers;
    const std::vector<std::string> paths{"/a/", "/c/"};
    pool->lookAll(lookThrough(disks), paths, answers);
    ASSERT_TRUE(answers[1].has_value());
    DiskSampler sampler(*pool, '/', ",");
    EXPECT_TRUE(sampler.tick(rows("/c", "/a", "/a", "/a"))[0].figures.has_value());

    // The share stops answering: the next read's look at it sticks.
    disks->block("/c/");
    disks->set("/c/", kTwoGiB);
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_TRUE(answers[0].has_value());
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_FALSE(pool->lateLooksAnswered());
    // The clock has not moved since the look got stuck, so this makes 1000 ms and the next step
    // makes 2000, exactly the bound.
    advance(1000ms);
    RowUpdates updates = sampler.tick(rows("/c", "/a", "/a", "/a"));
    EXPECT_TRUE(updates[0].figures.has_value()) << "within the bound: the last answer";
    advance(1000ms);
    updates = sampler.tick(rows("/c", "/a", "/a", "/a"));
    EXPECT_FALSE(updates[0].figures.has_value());
    EXPECT_EQ(updates[0].whyUnavailable, "/c is not responding")
        << "its look holds the path past the bound";

    // Another read while it is stuck starts no look; the stuck one, once back, is taken.
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_FALSE(answers[1].has_value());
    disks->release("/c/");
    for (int i = 0; i < 400 && !pool->lateLooksAnswered(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(pool->lateLooksAnswered());
    pool->lookAll(lookThrough(disks), paths, answers);
    ASSERT_TRUE(answers[1].has_value());
    EXPECT_EQ(answers[1]->totalBytes, std::int64_t{2} << 30);
    // The first read's look, the first row query and the look that got stuck make three. The count
    // is checked before the last tick, which may ask the share again.
    EXPECT_EQ(disks->started("/c/"), 3) << "two looks and one row query; none repeated";
    updates = sampler.tick(rows("/c", "/a", "/a", "/a"));
    EXPECT_TRUE(updates[0].figures.has_value());
    EXPECT_EQ(updates[0].totalText, "2,147,483,648") << "the look's figures";
}

TEST_F(PooledQueries, ARefreshWhileARowIsStuckSaysNotResponding) {
    auto pool = makePool();
    DiskSampler sampler(*pool, '/', ",");
    const auto fourRows = rows("/a", "/b", "/c", "/d");
    EXPECT_TRUE(sampler.refresh(fourRows)[1].figures.has_value());
    disks->block("/b/");
    // The refresh made the first query of /b/; this tick starts the second, which sticks, and
    // nothing after it may start a third.
    sampler.tick(fourRows);
    advance(2000ms);
    EXPECT_EQ(sampler.tick(fourRows)[1].whyUnavailable, "/b is not responding");
    // A drive list changed elsewhere: the refresh must not bring back the old figures.
    for (const RowUpdates& updates : {sampler.refresh(fourRows), sampler.tick(fourRows)}) {
        EXPECT_FALSE(updates[1].figures.has_value());
        EXPECT_EQ(updates[1].whyUnavailable, "/b is not responding");
        EXPECT_EQ(updates[1].usedText, "n/a");
        EXPECT_TRUE(updates[0].figures.has_value());
    }
    EXPECT_EQ(disks->started("/b/"), 2);
}

TEST_F(PooledQueries, ALookThatDoesNotAnswerInTimeIsLeftOutAndNotStartedAgain) {
    disks->block("/c/");
    auto pool = makePool();
    std::vector<std::optional<DriveLook>> answers;
    const std::vector<std::string> paths{"/a/", "/b/", "/c/", "/d/"};
    pool->lookAll(lookThrough(disks), paths, answers);
    // Answers stand at the index of their path, with an empty optional for the late one, so the
    // vector is as long as the path list.
    ASSERT_EQ(answers.size(), 4U);
    EXPECT_EQ(answers[0]->totalBytes, 1 << 30);
    EXPECT_EQ(answers[1]->label, "L/b/");
    EXPECT_FALSE(answers[2].has_value());
    EXPECT_TRUE(answers[3].has_value());
    EXPECT_FALSE(pool->lateLooksAnswered());

    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_FALSE(answers[2].has_value());
    EXPECT_EQ(disks->started("/c/"), 1);

    // A row's query on a path whose look is stuck is not started either.
    DiskSampler sampler(*pool, '/', ",");
    EXPECT_FALSE(sampler.tick(rows("/c", "/a", "/a", "/a"))[0].figures.has_value());
    EXPECT_EQ(disks->started("/c/"), 1);

    disks->release("/c/");
    bool answered = false;
    for (int i = 0; i < 400 && !answered; ++i) {
        std::this_thread::sleep_for(5ms);
        answered = pool->lateLooksAnswered();
    }
    EXPECT_TRUE(answered) << "the catalog is worth reading again";
    pool->lookAll(lookThrough(disks), paths, answers);
    EXPECT_TRUE(answers[2].has_value());
    EXPECT_FALSE(pool->lateLooksAnswered());
}

// The result is the larger of twice the interval and 2000 ms: 500 doubles to 1000 and is raised to
// 2000, 1000 lands exactly on the floor, and 3000 gives 6000.
TEST(NotRespondingAfter, IsTwiceTheDiskIntervalAtLeastTwoSeconds) {
    EXPECT_EQ(notRespondingAfter(0), 2000ms) << "disk sampling stopped";
    EXPECT_EQ(notRespondingAfter(500), 2000ms);
    EXPECT_EQ(notRespondingAfter(1000), 2000ms);
    EXPECT_EQ(notRespondingAfter(3000), 6000ms);
    EXPECT_EQ(notRespondingAfter(10000), 20000ms);
}

} // namespace
} // namespace vistrel
