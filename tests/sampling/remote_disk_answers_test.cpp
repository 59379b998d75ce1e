/*
 * Checks that one request for mixed paths is split by where each path lives. The system drive is
 * answered by the local source, while paths on a known host are answered from readings that a
 * fetch delivers. The request calls the fetch with the bound and fills one answer per path, in the
 * same order. Until an outcome for the host is told, its paths are pending; afterwards each is
 * answered or fails on its own.
 */
#include "sampling/remote_disk_answers.h"

#include "platform/backend.h"
#include "platform/host.h"
#include "sampling/root_path.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace vistrel {
namespace {

using std::chrono::milliseconds;

TEST(RemoteDiskAnswers, AnswerRemoteRowsFromTheirMachineAndTheRestLocally) {
    const auto source = makeDiskSpaceSource();
    DirectDiskAnswers local(*source);
    // Host indexes follow this list, so "nas" is 0 in startFetch and told below. "box" is not in
    // it, and its path fails at once instead of pending.
    RemoteReadings readings({"nas"});
    std::vector<milliseconds> fetched;
    RemoteDiskAnswers answers(local, readings,
                              [&](milliseconds bound, std::span<const ServerRow> rows) {
                                  fetched.push_back(bound);
                                  EXPECT_TRUE(rows.empty());
                              });
    answers.setBound(milliseconds(6000));

    // This is a real drive of the machine that runs the test, so its size can only be checked to
    // be above zero.
    const std::string root = rootPath(host::systemDrive(), host::pathSeparator());
    const std::array<std::string, 4> paths = {root, "nas:/srv/media/", "box:/x/",
                                              "nas:#0123456789/"};
    std::array<DiskAnswer, 4> out{};
    answers.answer(paths, out);
    EXPECT_EQ(fetched, std::vector<milliseconds>{milliseconds(6000)});
    EXPECT_EQ(out[0].state, DiskAnswerState::Answered);
    EXPECT_GT(out[0].figures.totalBytes, 0);
    EXPECT_EQ(out[1].state, DiskAnswerState::Pending);
    EXPECT_EQ(out[2].state, DiskAnswerState::Failed);
    EXPECT_EQ(out[2].cause, "box: no such host in hosts");
    EXPECT_EQ(out[3].state, DiskAnswerState::Pending);

    ASSERT_TRUE(readings.startFetch(0, RemoteReadings::Clock::now()));
    // The three metrics give size 9, free 4 and available 3. Used is size less free, 9 - 4 = 5,
    // and not size less available.
    readings.told(0, HostOutcome{std::make_shared<const ExporterAnswer>(readExporterAnswer(
                                     "node_filesystem_size_bytes{mountpoint=\"/srv/media\"} 9\n"
                                     "node_filesystem_free_bytes{mountpoint=\"/srv/media\"} 4\n"
                                     "node_filesystem_avail_bytes{mountpoint=\"/srv/media\"} 3\n")),
                                 "", false});
    answers.answer(paths, out);
    EXPECT_EQ(out[0].state, DiskAnswerState::Answered);
    ASSERT_EQ(out[1].state, DiskAnswerState::Answered) << out[1].cause;
    EXPECT_EQ(out[1].figures.totalBytes, 9);
    EXPECT_EQ(out[1].figures.usedBytes(), 5);
    EXPECT_EQ(out[1].figures.availableBytes, 3);
    EXPECT_EQ(out[3].state, DiskAnswerState::Failed);
    EXPECT_EQ(out[3].cause, "nas: the filesystem is not mounted there");
}

} // namespace
} // namespace vistrel
