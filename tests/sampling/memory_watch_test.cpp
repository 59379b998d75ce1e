/*
 * Runs a MemoryWatch on its own thread against a host whose figures the test changes, and counts
 * how often the watch calls back. Each test starts the watch with setInterval, in milliseconds,
 * then polls with a bound until enough readings or calls have happened, because the thread's
 * timing is not fixed. The tests follow one exchange: a reading that differs is told once, and the
 * next is told only after the window has queried. Stops, restarts, failed readings and halt are
 * checked against the same two counters.
 */
#include "sampling/memory_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// The host's status, changed by the test while the watch's thread reads it.
class SharedMemory final : public MemorySource {
public:
    bool query(MemoryStatus& out) override {
        std::lock_guard lock(m_gate);
        // Counted before the failure check, so failed readings count too; letItRead depends on
        // that while the host is set to fail.
        ++m_readings;
        if (m_fail) {
            return false;
        }
        out = m_status;
        return true;
    }
    // A call without the second argument also ends an earlier failure, since the flag is
    // overwritten each time.
    void set(std::int64_t availPhys, bool fail = false) {
        std::lock_guard lock(m_gate);
        m_status.availPhys = availPhys;
        m_fail = fail;
    }
    int readings() const {
        std::lock_guard lock(m_gate);
        return m_readings;
    }

private:
    mutable std::mutex m_gate;
    MemoryStatus m_status{40, 16000000, 8000000, 32000000, 20000000};
    bool m_fail = false;
    int m_readings = 0;
};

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

class MemoryWatchTest : public ::testing::Test {
protected:
    // The order of these members matters: the watch is destroyed first, while the host it reads
    // and the counter its callback raises still exist. The counter is atomic because the watch's
    // thread raises it while the test reads it.
    SharedMemory host;
    std::atomic<int> told{0};
    MemoryWatch watch{host, [this] { ++told; }};

    // Lets the watch's thread read `more` times beyond what it has read so far.
    void letItRead(int more) {
        // Compared with >= below, since the thread may read several times between two polls.
        const int from = host.readings();
        ASSERT_TRUE(waitFor([&] { return host.readings() >= from + more; }));
    }
};

TEST_F(MemoryWatchTest, TellsTheFirstReadingThenOnlyAReadingThatDiffersFromTheWindows) {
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
    // These readings differ from the 8000000 the window last took, yet the count stays at 2
    // because the window has not queried since the second call.
    letItRead(20);
    EXPECT_EQ(told, 2) << "told once until the window reads";

    watch.setInterval(60000); // no reading taken for a minute: one under way is dropped
    host.set(9000000);
    ASSERT_TRUE(watch.query(shown));
    EXPECT_EQ(shown.availPhys, 6000000) << "the window takes the newest reading, not the host's";
    ASSERT_TRUE(watch.query(shown));
    EXPECT_EQ(shown.availPhys, 9000000) << "nothing told: the host read at once";

    watch.setInterval(1);
    letItRead(20);
    EXPECT_EQ(told, 2) << "what the window read is what the watch compares with";
    host.set(8000000);
    EXPECT_TRUE(waitFor([&] { return told == 3; }));
}

TEST_F(MemoryWatchTest, AFailedReadingTellsNothingAndTheNextGoodOneIsCompared) {
    host.set(8000000, true);
    watch.setInterval(1);
    letItRead(20);
    EXPECT_EQ(told, 0);
    host.set(8000000);
    EXPECT_TRUE(waitFor([&] { return told == 1; })) << "the start's first good reading shows";
}

TEST_F(MemoryWatchTest, ZeroStopsTheReadingsAndEachStartShowsItsFirstReading) {
    EXPECT_FALSE(watch.lastReading());
    MemoryStatus shown;
    EXPECT_TRUE(watch.query(shown)) << "stopped, the window still reads the host";
    EXPECT_EQ(host.readings(), 1);

    watch.setInterval(1);
    ASSERT_TRUE(waitFor([&] { return told == 1; }));
    EXPECT_TRUE(watch.lastReading());
    watch.setInterval(0);
    const int stopped = host.readings();
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(host.readings(), stopped + 1) << "a reading under way may end; no more start";
    EXPECT_EQ(told, 1);

    watch.setInterval(2);
    EXPECT_TRUE(waitFor([&] { return told == 2; }))
        << "the gauges take the first reading of a start, though the figures are the same";
}

TEST_F(MemoryWatchTest, AfterHaltNothingIsReadOrTold) {
    watch.setInterval(1);
    ASSERT_TRUE(waitFor([&] { return told == 1; }));
    watch.halt();
    // Compared exactly below, with no allowance of one reading as after setInterval(0): once halt
    // returns, none may still be under way. The later setInterval(3) must not start the readings
    // again either.
    const int halted = host.readings();
    host.set(1000000);
    watch.setInterval(3);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(host.readings(), halted);
    EXPECT_EQ(told, 1);
}

TEST(MemoryWatch, RefusesANegativeInterval) {
    SharedMemory host;
    MemoryWatch watch(host, [] {});
    EXPECT_THROW(watch.setInterval(-1), std::invalid_argument);
    EXPECT_EQ(watch.interval(), 0);
}

} // namespace
} // namespace vistrel
