/*
 * Feeds prepared outcomes to the readings of two hosts and checks what a row would show at a given
 * moment. A fetch is first claimed with startFetch, its outcome is handed in with told, and look
 * then combines the outcome with the time asked about. Times are offsets from one fixed start, so
 * nothing here sleeps or uses the network.
 */
#include "remote/remote_readings.h"

#include <gtest/gtest.h>

#include <memory>

namespace vistrel {
namespace {

using Clock = RemoteReadings::Clock;
using std::chrono::seconds;

// Used bytes are size less free, 1000 - 400 = 600; the 300 available bytes do not enter into it.
// The /bad filesystem has a size line alone, and its NaN must surface as a cause, not as a figure.
constexpr std::string_view kAnswer =
    "node_filesystem_size_bytes{device=\"/dev/b\",fstype=\"xfs\",mountpoint=\"/srv/media\"} 1000\n"
    "node_filesystem_free_bytes{device=\"/dev/b\",fstype=\"xfs\",mountpoint=\"/srv/media\"} 400\n"
    "node_filesystem_avail_bytes{device=\"/dev/b\",fstype=\"xfs\",mountpoint=\"/srv/media\"} 300\n"
    "node_filesystem_size_bytes{device=\"/dev/c\",fstype=\"xfs\",mountpoint=\"/bad\"} NaN\n";

// Stands for a request that got a body, even an unreadable one: the cause stays empty and the
// fault is found in the parsed answer.
HostOutcome answered(std::string_view body = kAnswer) {
    return HostOutcome{std::make_shared<const ExporterAnswer>(readExporterAnswer(body)), "", false};
}

HostOutcome failed(std::string cause, bool timedOut = false) {
    return HostOutcome{nullptr, std::move(cause), timedOut};
}

class RemoteReadingsOfTwoHosts : public testing::Test {
protected:
    RemoteLook look(std::string_view name, std::string_view mount, seconds at) const {
        return m_readings.look(name, mount, m_start + at, seconds(2));
    }
    // The position in this list is the index that startFetch and told take: 0 is nas, 1 is vps.
    RemoteReadings m_readings{{"nas", "vps"}};
    Clock::time_point m_start = Clock::now();
};

TEST_F(RemoteReadingsOfTwoHosts, GiveTheFiguresOfTheNewestAnswer) {
    EXPECT_EQ(look("nas", "/srv/media", seconds(0)).state, RemoteState::Pending);
    ASSERT_TRUE(m_readings.startFetch(0, m_start));
    m_readings.told(0, answered());
    const RemoteLook media = look("nas", "/srv/media", seconds(1));
    ASSERT_EQ(media.state, RemoteState::Answered) << media.cause;
    EXPECT_EQ(media.figures.totalBytes, 1000);
    EXPECT_EQ(media.figures.freeBytes, 400);
    EXPECT_EQ(media.figures.availableBytes, 300);
    EXPECT_EQ(media.figures.usedBytes(), 600);
    // The other host has not answered: its rows wait, the first one's are untouched.
    EXPECT_EQ(look("vps", "/srv/media", seconds(1)).state, RemoteState::Pending);
}

TEST_F(RemoteReadingsOfTwoHosts, SayWhyARowHasNoFigures) {
    ASSERT_TRUE(m_readings.startFetch(0, m_start));
    m_readings.told(0, answered());
    EXPECT_EQ(look("nas", "/srv/gone", seconds(1)).cause, "nas: /srv/gone is not mounted there");
    EXPECT_EQ(look("nas", "/bad", seconds(1)).cause, "nas: /bad: the answer gives NaN as its size");
    EXPECT_EQ(look("box", "/srv/media", seconds(1)).cause, "box: no such host in hosts");
    ASSERT_TRUE(m_readings.startFetch(1, m_start));
    m_readings.told(1, failed("connection refused"));
    const RemoteLook refused = look("vps", "/", seconds(1));
    EXPECT_EQ(refused.state, RemoteState::Failed);
    EXPECT_EQ(refused.cause, "vps: connection refused");
    // The same start time is accepted again because the earlier request has been told; only an
    // outstanding one blocks the next.
    ASSERT_TRUE(m_readings.startFetch(1, m_start));
    m_readings.told(1, answered("<html>\n"));
    EXPECT_EQ(look("vps", "/", seconds(1)).cause,
              "vps: the answer is not in the exporter's text format (line 1)");
}

TEST_F(RemoteReadingsOfTwoHosts, AMachineThatDoesNotAnswerIsNotRespondingAfterTheBound) {
    ASSERT_TRUE(m_readings.startFetch(0, m_start));
    m_readings.told(0, answered());
    ASSERT_TRUE(m_readings.startFetch(0, m_start + seconds(1)));
    // One request out at a time, however many ticks pass.
    EXPECT_FALSE(m_readings.startFetch(0, m_start + seconds(2)));
    // Within the bound the last answer still stands; past it the row is not responding.
    EXPECT_EQ(look("nas", "/srv/media", seconds(3)).state, RemoteState::Answered);
    // The bound of two seconds runs from the start of the outstanding request, at 1 s. At 3 s
    // exactly two have passed and the old figures stand; at 4 s it is three, and the row changes
    // although nothing was told.
    const RemoteLook late = look("nas", "/srv/media", seconds(4));
    EXPECT_EQ(late.state, RemoteState::NotResponding);
    EXPECT_EQ(late.cause, "nas: not responding");
    // The request gives up; the next one starts, and figures come back at its answer.
    m_readings.told(0, failed("not responding", true));
    // A timeout that has been told keeps the row not responding, even with no request out and an
    // older good answer in store.
    EXPECT_EQ(look("nas", "/srv/media", seconds(5)).state, RemoteState::NotResponding);
    ASSERT_TRUE(m_readings.startFetch(0, m_start + seconds(5)));
    m_readings.told(0, answered());
    EXPECT_EQ(look("nas", "/srv/media", seconds(6)).state, RemoteState::Answered);
}

TEST_F(RemoteReadingsOfTwoHosts, ListsKeepTheLastAnswerThatNamedFilesystems) {
    // There is one slot per host from the beginning, null until that host has given a usable
    // answer.
    EXPECT_EQ(m_readings.answers(), (std::vector<std::shared_ptr<const ExporterAnswer>>(2)));
    ASSERT_TRUE(m_readings.startFetch(0, m_start));
    m_readings.told(0, answered());
    const auto first = m_readings.answers()[0];
    ASSERT_NE(first, nullptr);
    for (HostOutcome later : {failed("connection refused"), answered("garbage\n")}) {
        ASSERT_TRUE(m_readings.startFetch(0, m_start));
        m_readings.told(0, later);
        // Comparing shared pointers checks that the very same object is kept, through a failed
        // request and through a body that does not parse.
        EXPECT_EQ(m_readings.answers()[0], first);
    }
    // Each outcome counts, good or bad: one good answer and two bad ones.
    EXPECT_EQ(m_readings.toldCount(), 3U);
}

} // namespace
} // namespace vistrel
