/*
 * Tests how the text answer of a node exporter is turned into filesystems and their figures.
 * Faults are kept at two levels: a line that cannot be parsed refuses the whole answer, while
 * figures that parse but cannot be true mark just the filesystem they belong to. A realistic
 * answer covers the ordinary reading and the choice of drives to offer. The table tests build
 * small answers with answerFor, which always holds a good filesystem at /ok beside the one under
 * test, and withLine adds one more line to such an answer.
 */
#include "remote/exporter_answer.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

// A node exporter's answer as Debian's 1.5 gives it with the filesystem collector alone, with
// the mounts the list must leave out (the system's own, a portal, a bind mount, an empty
// filesystem) and the exporter's own metrics around them.
constexpr std::string_view kServer =
    R"(# HELP go_gc_duration_seconds A summary of the pause duration of garbage collection cycles.
# TYPE go_gc_duration_seconds summary
go_gc_duration_seconds{quantile="0"} 2.1e-05
go_gc_duration_seconds_sum 0.000473
go_gc_duration_seconds_count 12
# HELP node_filesystem_avail_bytes Filesystem space available to non-root users in bytes.
# TYPE node_filesystem_avail_bytes gauge
node_filesystem_avail_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.0342895616e+10
node_filesystem_avail_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/srv/bind"} 5.0342895616e+10
node_filesystem_avail_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 3995916288000
node_filesystem_avail_bytes{device="/dev/sdc1",fstype="ext4",mountpoint="/srv/my disk"} 1000
node_filesystem_avail_bytes{device="/dev/sdd1",fstype="vfat",mountpoint="/run/media/kim/USB"} 8.192e+06
node_filesystem_avail_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run"} 4.0e+08
node_filesystem_avail_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run/user/1000"} 8e+08
node_filesystem_avail_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/tmp"} 8e+08
node_filesystem_avail_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/var/cache"} 2e+08
node_filesystem_avail_bytes{device="portal",fstype="fuse.portal",mountpoint="/home/kim/doc"} 0
node_filesystem_avail_bytes{device="/dev/sde1",fstype="ext4",mountpoint="/mnt/empty"} 0
# HELP node_filesystem_device_error Whether an error occurred while getting statistics for the given device.
# TYPE node_filesystem_device_error gauge
node_filesystem_device_error{device="/dev/sda1",fstype="ext4",mountpoint="/"} 0
node_filesystem_device_error{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 0
# TYPE node_filesystem_free_bytes gauge
node_filesystem_free_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.5734882304e+10
node_filesystem_free_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/srv/bind"} 5.5734882304e+10
node_filesystem_free_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 3995916288000
node_filesystem_free_bytes{device="/dev/sdc1",fstype="ext4",mountpoint="/srv/my disk"} 2000
node_filesystem_free_bytes{device="/dev/sdd1",fstype="vfat",mountpoint="/run/media/kim/USB"} 8.192e+06
node_filesystem_free_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run"} 4.0e+08
node_filesystem_free_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run/user/1000"} 8e+08
node_filesystem_free_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/tmp"} 8e+08
node_filesystem_free_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/var/cache"} 2e+08
node_filesystem_free_bytes{device="portal",fstype="fuse.portal",mountpoint="/home/kim/doc"} 0
node_filesystem_free_bytes{device="/dev/sde1",fstype="ext4",mountpoint="/mnt/empty"} 0
# TYPE node_filesystem_readonly gauge
node_filesystem_readonly{device="/dev/sda1",fstype="ext4",mountpoint="/"} 0
# TYPE node_filesystem_size_bytes gauge
node_filesystem_size_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 1.0502754304e+11
node_filesystem_size_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/srv/bind"} 1.0502754304e+11
node_filesystem_size_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 3.99997811e+12 1700000000000
node_filesystem_size_bytes{device="/dev/sdc1",fstype="ext4",mountpoint="/srv/my disk"} 9000
node_filesystem_size_bytes{device="/dev/sdd1",fstype="vfat",mountpoint="/run/media/kim/USB"} 1.6e+07
node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run"} 4.0e+08
node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run/user/1000"} 8e+08
node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/tmp"} 8e+08
node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/var/cache"} 2e+08
node_filesystem_size_bytes{device="portal",fstype="fuse.portal",mountpoint="/home/kim/doc"} 0
node_filesystem_size_bytes{device="/dev/sde1",fstype="ext4",mountpoint="/mnt/empty"} 0
# HELP node_scrape_collector_success node_exporter: Whether a collector succeeded.
# TYPE node_scrape_collector_success gauge
node_scrape_collector_success{collector="filesystem"} 1
)";

// The three figures of a filesystem stand in separate blocks of the answer and are brought
// together by their labels.
TEST(ExporterAnswer, GivesEachFilesystemsExactFigures) {
    const ExporterAnswer answer = readExporterAnswer(kServer);
    ASSERT_EQ(answer.fault, "");
    const RemoteFilesystem* root = answer.find("/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fault, "");
    EXPECT_EQ(root->device, "/dev/sda1");
    EXPECT_EQ(root->fsType, "ext4");
    // The figures are compared as whole bytes: 1.0502754304e+11 in the text has to become
    // 105027543040 with nothing lost to rounding.
    EXPECT_EQ(root->size, 105027543040U);
    EXPECT_EQ(root->free, 55734882304U);
    EXPECT_EQ(root->available, 50342895616U);
    const RemoteFilesystem* media = answer.find("/srv/media");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->size, 3999978110000U); // a timestamp after the value is no part of it
    EXPECT_EQ(media->free, 3995916288000U);
    // The blank inside the quoted mount point must not be taken for the one that separates the
    // labels from the value.
    const RemoteFilesystem* blank = answer.find("/srv/my disk");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->size, 9000U);
    // /srv is only the beginning of other mount points, and a search has to match the whole of
    // one.
    EXPECT_EQ(answer.find("/srv"), nullptr);
    EXPECT_EQ(answer.find("/nowhere"), nullptr);
}

// /srv/bind is left out because its device is already listed at /, and /mnt/empty because its size
// is 0. Sharing a device name is not enough by itself, though: /tmp and /var/cache both have the
// device "tmpfs" and both stay. /run goes while the stick below it at /run/media remains.
TEST(ExporterAnswer, OffersTheDrivesAsTheLocalListWould) {
    // The order is that of the sorted mount points, not of the answer, where the stick comes after
    // both disks under /srv.
    const std::vector<std::string> expected = {
        "/", "/run/media/kim/USB", "/srv/media", "/srv/my disk", "/tmp", "/var/cache"};
    EXPECT_EQ(readExporterAnswer(kServer).offered(), expected);
}

// One filesystem at /m, from its three series' values, beside a good one at /ok.
std::string answerFor(std::string_view size, std::string_view free, std::string_view avail,
                      std::string_view more = "") {
    // Makes one sample line, such as
    // node_filesystem_size_bytes{device="/dev/x",fstype="ext4",mountpoint="/ok"} 100. The device
    // is the same for both mounts.
    const auto line = [](std::string_view series, std::string_view mount, std::string_view value) {
        return "node_filesystem_" + std::string(series) + "{device=\"/dev/x\",fstype=\"ext4\"," +
               "mountpoint=\"" + std::string(mount) + "\"} " + std::string(value) + "\n";
    };
    std::string text;
    text += line("size_bytes", "/ok", "100") + line("free_bytes", "/ok", "60") +
            line("avail_bytes", "/ok", "50");
    // An empty value leaves the series out altogether, which is how the cases of a lacking figure
    // are made. With all three empty, /m exists only through the lines in `more`.
    if (!size.empty()) {
        text += line("size_bytes", "/m", size);
    }
    if (!free.empty()) {
        text += line("free_bytes", "/m", free);
    }
    if (!avail.empty()) {
        text += line("avail_bytes", "/m", avail);
    }
    // The extra text is added as it is, so it has to bring its own line ends.
    return text + std::string(more);
}

struct FigureCase : test::NamedCase {
    std::string body;
    std::string_view fault; // a part of /m's fault; "" for figures that are true
    // Cases with a fault leave these at 0, and the test relies on that: a filesystem with a fault
    // must show no figures at all, not even those that were good by themselves.
    std::uint64_t size = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0;
};

class ExporterFigures : public testing::TestWithParam<FigureCase> {};

TEST_P(ExporterFigures, AreTakenOnlyWhereTrue) {
    const FigureCase& c = GetParam();
    const ExporterAnswer answer = readExporterAnswer(c.body);
    // A false figure is no fault of the answer as a whole, so this stays empty in every case here.
    ASSERT_EQ(answer.fault, "");
    const RemoteFilesystem* ok = answer.find("/ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->fault, "");
    EXPECT_EQ(ok->size, 100U);
    const RemoteFilesystem* fs = answer.find("/m");
    // The filesystem must be found even with a fault, since the entry is what carries the reason.
    ASSERT_NE(fs, nullptr);
    if (c.fault.empty()) {
        EXPECT_EQ(fs->fault, "");
    } else {
        EXPECT_NE(fs->fault.find(c.fault), std::string::npos) << fs->fault;
        // /m has the same device as /ok, so this also shows that a faulty mount does not push a
        // good one of its device off the list.
        EXPECT_EQ(answer.offered(), std::vector<std::string>{"/ok"});
    }
    EXPECT_EQ(fs->size, c.size);
    EXPECT_EQ(fs->free, c.free);
    EXPECT_EQ(fs->available, c.available);
}

// Has the same labels as the free line that answerFor writes for /m, so the series has two values,
// 600 and 10, and neither can be preferred.
constexpr std::string_view kTwice =
    "node_filesystem_free_bytes{device=\"/dev/x\",fstype=\"ext4\",mountpoint=\"/m\"} 10\n";
// The mount point is that of /m but the device differs, so this is a second filesystem at one
// place and not a repeated series.
constexpr std::string_view kOtherDevice =
    "node_filesystem_readonly{device=\"/dev/y\",fstype=\"ext4\",mountpoint=\"/m\"} 0\n"
    "node_filesystem_free_bytes{device=\"/dev/y\",fstype=\"ext4\",mountpoint=\"/m\"} 10\n";
// A value of 1 means that the exporter failed to read the filesystem. The case that uses it gives
// no figures, and the fault must name this cause.
constexpr std::string_view kDeviceError =
    "node_filesystem_device_error{device=\"/dev/x\",fstype=\"ext4\",mountpoint=\"/m\"} 1\n";

// The largest size taken here is 1 << 60 bytes, which a double holds exactly. 1e19 would still fit
// into 64 unsigned bits, so it is refused for its size and not because it overflows. 1e400 is
// beyond a double and counts as infinite. Zero is a true figure for free and available bytes, as a
// full disk has it, and 1001 of 1000 bytes is the smallest excess that must be noticed.
INSTANTIATE_TEST_SUITE_P(
    , ExporterFigures,
    testing::Values(
        FigureCase{"Integers", answerFor("1000", "600", "500"), "", 1000, 600, 500},
        FigureCase{"Exponents", answerFor("1e+06", "6.5E5", ".5e3"), "", 1000000, 650000, 500},
        FigureCase{"Full", answerFor("1000", "0", "0"), "", 1000, 0, 0},
        FigureCase{"AtTheLimit", answerFor("1152921504606846976", "0", "0"), "",
                   std::uint64_t{1} << 60, 0, 0},
        FigureCase{"NaN", answerFor("NaN", "600", "500"), "NaN as its size"},
        FigureCase{"PlusInf", answerFor("1000", "+Inf", "500"), "infinite free bytes"},
        FigureCase{"MinusInf", answerFor("1000", "600", "-Inf"), "infinite available bytes"},
        FigureCase{"BeyondDouble", answerFor("1e400", "600", "500"), "infinite size"},
        FigureCase{"Negative", answerFor("1000", "-1", "500"), "negative free bytes"},
        FigureCase{"Fraction", answerFor("1000.5", "600", "500"), "no whole number"},
        FigureCase{"Absurd", answerFor("1e19", "600", "500"), "absurd size"},
        FigureCase{"SizeBelowFree", answerFor("1000", "1001", "500"), "more free bytes"},
        FigureCase{"AvailableAboveSize", answerFor("1000", "600", "1001"), "more available"},
        FigureCase{"NoSize", answerFor("", "600", "500"), "lacks its size"},
        FigureCase{"NoAvailable", answerFor("1000", "600", ""), "lacks its available"},
        FigureCase{"SeriesTwice", answerFor("1000", "600", "500", kTwice), "twice"},
        FigureCase{"TwoFilesystemsAtOneMount", answerFor("1000", "600", "500", kOtherDevice),
                   "more than one filesystem"},
        FigureCase{"DeviceError", answerFor("", "", "", kDeviceError), "cannot read it"}),
    test::CaseName{});

struct GarbageCase : test::NamedCase {
    std::string body;
    // A part of the fault of the whole answer. It must not be empty, because an empty text is
    // found in any string and the check would pass without a fault.
    std::string_view fault;
};

class ExporterGarbage : public testing::TestWithParam<GarbageCase> {};

TEST_P(ExporterGarbage, IsRefusedWhole) {
    const GarbageCase& c = GetParam();
    const ExporterAnswer answer = readExporterAnswer(c.body);
    EXPECT_NE(answer.fault.find(c.fault), std::string::npos) << answer.fault;
    // The good lines before a bad one are dropped as well, so a caller never gets half an answer.
    EXPECT_TRUE(answer.filesystems.empty());
}

// answerFor gives three lines for /ok and three for /m, so the added line is the seventh, the
// number that the faults have to name.
std::string withLine(std::string_view line) {
    return answerFor("1000", "600", "500") + std::string(line) + "\n";
}

// Many of the bad lines belong to go_ metrics, which give no filesystem: every line has to parse,
// not only those whose figures are used. An answer that parses but holds no filesystem is refused
// too. In the last case the length of 16 is given because the text would otherwise end at its NUL,
// after six characters. The label repeated among eleven is the last one, so the search for repeats
// has to cover them all.
INSTANTIATE_TEST_SUITE_P(
    , ExporterGarbage,
    testing::Values(
        GarbageCase{"Html", "<html><body>Node Exporter</body></html>\n", "line 1"},
        GarbageCase{"Empty", "", "no filesystem"},
        GarbageCase{"OnlyOtherMetrics", "go_goroutines 8\n# EOF\n", "no filesystem"},
        GarbageCase{"WordsAfterTheValue", withLine("go_goroutines 8 9 10"), "line 7"},
        GarbageCase{"NoValue", withLine("go_goroutines"), "line 7"},
        GarbageCase{"ValueNotANumber", withLine("go_goroutines 12abc"), "line 7"},
        GarbageCase{"HexValue", withLine("go_goroutines 0x10"), "line 7"},
        GarbageCase{"SignTwice", withLine("go_goroutines +-1"), "line 7"},
        GarbageCase{"NegativeNaN", withLine("go_goroutines -NaN"), "line 7"},
        GarbageCase{"FractionalTimestamp", withLine("go_goroutines 1 2.5"), "line 7"},
        GarbageCase{"UnclosedLabels", withLine("node_filesystem_size_bytes{mountpoint=\"/a\" 1"),
                    "line 7"},
        GarbageCase{"UnquotedLabel", withLine("node_filesystem_size_bytes{mountpoint=/a} 1"),
                    "line 7"},
        GarbageCase{"BadEscape", withLine("node_filesystem_size_bytes{mountpoint=\"/a\\t\"} 1"),
                    "line 7"},
        GarbageCase{"LabelTwice",
                    withLine("node_filesystem_size_bytes{mountpoint=\"/a\",mountpoint=\"/b\"} 1"),
                    "line 7"},
        GarbageCase{"LabelTwiceAmongMany",
                    withLine("go_info{a=\"1\",b=\"2\",c=\"3\",d=\"4\",e=\"5\",f=\"6\",g=\"7\","
                             "h=\"8\",i=\"9\",j=\"0\",j=\"0\"} 1"),
                    "line 7"},
        GarbageCase{"NoMountPoint", withLine("node_filesystem_size_bytes{device=\"/dev/a\"} 1"),
                    "without its mount point (line 7)"},
        GarbageCase{"NulInTheName", withLine(std::string("go_gor\0outines 1", 16)), "line 7"}),
    test::CaseName{});

// The first three lines describe one filesystem although they differ in blanks, in the order of
// their labels and in what follows the value: a trailing blank, nothing, or a negative timestamp.
// A comma after the last label is allowed, and so is a missing fstype.
TEST(ExporterAnswer, ReadsEscapedLabelsAndLooseBlanks) {
    const ExporterAnswer answer = readExporterAnswer(
        "node_filesystem_size_bytes { device = \"/dev/a\" , mountpoint=\"/a \\\"b\\\\\",} 10 \n"
        "node_filesystem_free_bytes{mountpoint=\"/a \\\"b\\\\\",device=\"/dev/a\"}\t4\n"
        "node_filesystem_avail_bytes{device=\"/dev/a\",mountpoint=\"/a \\\"b\\\\\"} 3 -5\n"
        "node_filesystem_size_bytes{device=\"/dev/n\",mountpoint=\"/n\\nx\"} 10\n"
        "node_filesystem_free_bytes{device=\"/dev/n\",mountpoint=\"/n\\nx\"} 1\n"
        "node_filesystem_avail_bytes{device=\"/dev/n\",mountpoint=\"/n\\nx\"} 1\n"
        // More labels than most lines have, each once.
        "go_info{a=\"1\",b=\"2\",c=\"3\",d=\"4\",e=\"5\",f=\"6\",g=\"7\",h=\"8\",i=\"9\",j=\"0\"} "
        "1\n");
    ASSERT_EQ(answer.fault, "");
    const RemoteFilesystem* fs = answer.find("/a \"b\\");
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->fault, "");
    // This figure comes from the line with its labels in the other order and a tab before the
    // value, so it shows that both were understood.
    EXPECT_EQ(fs->free, 4U);
    // A mount point with a newline in it has figures but is no list entry.
    ASSERT_NE(answer.find("/n\nx"), nullptr);
    EXPECT_EQ(answer.offered(), std::vector<std::string>{"/a \"b\\"});
}

} // namespace
} // namespace vistrel
