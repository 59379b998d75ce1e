/*
 * Drives a MemoryWatch against a fake host to pin down when its background thread reads the memory
 * figures and when it calls back. The tests set the host's figures, pick an interval and follow
 * the thread through two counters, the host's queries and the callbacks told. A query by the
 * window takes the newest reading, and later readings are compared with it. Within one run of the
 * watch, a callback is not repeated until the window has queried.
 */
#include "sampling/memory_watch.h"

#include "support/fake_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

constexpr MemoryStatus kStart{40, 16000000, 8000000, 32000000, 20000000};

// Waits, without a fixed sleep, until `done` holds; false after a long bound (a stuck watch).
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class MemoryWatching : public ::testing::Test {
protected:
    // Declaration order matters: members are destroyed in reverse, so the watch goes first, while
    // the host and the counter its callback uses still exist.
    test::FakeMemory host{kStart};
    std::atomic<int> told{0};
    MemoryWatch watch{host, [this] { ++told; }};

    // Lets the watch's thread read `more` times beyond what it has read so far.
    void letItRead(int more) {
        const int from = host.queries;
        // ASSERT_TRUE in a helper returns from the helper alone, so after a timeout the calling
        // test still runs on to its next check.
        ASSERT_TRUE(waitFor([&] { return host.queries >= from + more; }));
    }
};

TEST_F(MemoryWatching, TellsTheFirstReadingThenOnlyAReadingThatDiffersFromTheWindows) {
    watch.setInterval(1);
    ASSERT_TRUE(waitFor([&] { return told == 1; }));
    MemoryStatus shown;
    ASSERT_TRUE(watch.query(shown));
    EXPECT_EQ(shown.availPhys, 8000000);
    letItRead(20);
    EXPECT_EQ(told, 1) << "the same figures again wake nothing";

    host.set(7000000);
    ASSERT_TRUE(waitFor([&] { return told == 2; }));
    host.set(6000000);
    letItRead(20);
    EXPECT_EQ(told, 2) << "told once until the window reads";

    watch.setInterval(60000); // no reading taken for a minute: one under way is dropped
    host.set(9000000);
    ASSERT_TRUE(watch.query(shown));
    EXPECT_EQ(shown.availPhys, 6000000) << "the window takes the newest reading, not the host's";
    ASSERT_TRUE(watch.query(shown));
    EXPECT_EQ(shown.availPhys, 9000000) << "nothing told: the host read at once";

    // Going from 60000 to 1 is no new start, since the watch was not stopped at zero; the
    // unchanged 9000000 the window has just read therefore tells nothing.
    watch.setInterval(1);
    letItRead(20);
    EXPECT_EQ(told, 2) << "what the window read is what the watch compares with";
    host.set(8000000);
    EXPECT_TRUE(waitFor([&] { return told == 3; }));
}

TEST_F(MemoryWatching, AFailedReadingTellsNothingAndTheNextGoodOneIsCompared) {
    // The figure equals the start's, so the callback expected later comes from the first good
    // reading and not from a change. Failed readings still count as queries, which letItRead
    // needs.
    host.set(8000000, true);
    watch.setInterval(1);
    letItRead(20);
    EXPECT_EQ(told, 0);
    host.set(8000000);
    EXPECT_TRUE(waitFor([&] { return told == 1; })) << "the start's first good reading shows";
}

TEST_F(MemoryWatching, ZeroStopsTheReadingsAndEachStartShowsItsFirstReading) {
    EXPECT_FALSE(watch.lastReading());
    MemoryStatus shown;
    EXPECT_TRUE(watch.query(shown)) << "stopped, the window still reads the host";
    EXPECT_EQ(host.queries, 1);

    watch.setInterval(1);
    ASSERT_TRUE(waitFor([&] { return told == 1; }));
    EXPECT_TRUE(watch.lastReading());
    watch.setInterval(0);
    const int stopped = host.queries;
    // That nothing happens cannot be waited for, so a fixed sleep gives a 1 ms interval ample time
    // to show itself.
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(host.queries, stopped + 1) << "a reading under way may end; no more start";
    EXPECT_EQ(told, 1);

    watch.setInterval(2);
    EXPECT_TRUE(waitFor([&] { return told == 2; }))
        << "the gauges take the first reading of a start, though the figures are the same";
}

TEST_F(MemoryWatching, AfterHaltNothingIsReadOrTold) {
    watch.setInterval(1);
    ASSERT_TRUE(waitFor([&] { return told == 1; }));
    watch.halt();
    const int halted = host.queries;
    host.set(1000000);
    watch.setInterval(3);
    std::this_thread::sleep_for(30ms);
    // Equality here, where setInterval(0) allowed one more: halt returns with no reading under
    // way, and a later setInterval neither throws nor starts the readings again.
    EXPECT_EQ(host.queries, halted);
    EXPECT_EQ(told, 1);
}

TEST_F(MemoryWatching, RefusesANegativeInterval) {
    // The refused value must not be stored: the interval stays at the 0 it had before the call.
    EXPECT_THROW(watch.setInterval(-1), std::invalid_argument);
    EXPECT_EQ(watch.interval(), 0);
}

} // namespace
} // namespace vistrel
