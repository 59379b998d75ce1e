/*
 * Follows a monitoring server's data from the query text to the row a user sees. The first tests
 * fix the queries and their escaping, the next ones turn replies into a listing, figures and
 * slopes and look up single rows in them. The last group drives the object that keeps the state
 * for one server: each kind of request is claimed with its start call and closed with its told
 * call before the next may go out. Replies are built in memory and times are passed in, so no
 * server is needed.
 */
#include "remote/server_query.h"

#include "remote/server_readings.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>

namespace vistrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RowsQuery, NamesTheRowsInstancesAndMountPoints) {
    // Instances arrive as finished patterns, while mount points arrive as plain text and are
    // escaped by rowsQuery. Without a known instance, "db" becomes a pattern that matches the name
    // with or without a port.
    const std::vector<std::string> instances = {regexEscaped("web-03:9100"),
                                                instancePattern("db", nullptr)};
    const std::vector<std::string> mounts = {"/", "/srv/a.b"};
    // The operator "or" matches series by their labels without the metric name. The scrape times
    // would therefore count as duplicates of up and be dropped, were it not for the added
    // vistrel_sample label. The dot in "/srv/a.b" needs one backslash for the regular expression
    // and a second one for the query's string literal.
    EXPECT_EQ(rowsQuery(instances, mounts),
              R"(up{instance=~"web-03:9100|db(:[0-9]+)?"} or )"
              R"(label_replace(timestamp(up{instance=~"web-03:9100|db(:[0-9]+)?"}), )"
              R"("vistrel_sample", "time", "", "") or )"
              R"({__name__=~"node_filesystem_(size|free|avail)_bytes",)"
              R"(instance=~"web-03:9100|db(:[0-9]+)?",mountpoint=~"/|/srv/a\\.b"})");
    // Quotes mean nothing to a regular expression and stay as they are here.
    EXPECT_EQ(regexEscaped("/srv/\"x\"(1)+[2]"), "/srv/\"x\"\\(1\\)\\+\\[2\\]");
}

TEST(HistoryQuery, AsksTheRateWhereTenMinutesOfHistoryAreThere) {
    const std::vector<std::string> instances = {"web-03:9100"};
    const std::vector<std::string> mounts = {"/srv"};
    // The comparison binds tighter than "and", so the right side keeps the series that have
    // samples in the window ending ten minutes ago. A filesystem first seen five minutes ago has
    // none there and gets no rate, however steep its short history looks.
    EXPECT_EQ(
        historyQuery(instances, mounts),
        R"(deriv(node_filesystem_avail_bytes{instance=~"web-03:9100",mountpoint=~"/srv"}[6h]))"
        R"( and count_over_time(node_filesystem_avail_bytes{instance=~"web-03:9100",)"
        R"(mountpoint=~"/srv"}[6h] offset 10m) > 0)");
}

TEST(RowsQuery, IsEscapedIntoTheTarget) {
    // A space has to become %20, and "~" may stay because it is an unreserved character in URLs.
    EXPECT_EQ(queryTarget("/prom", "up{a=~\"b|c\"} or x"),
              "/prom/api/v1/query?query=up%7Ba%3D~%22b%7Cc%22%7D%20or%20x");
}

// Wraps series in a successful reply; with empty text the reply is still valid and has no samples.
std::string vector(std::string_view results) {
    return R"({"status":"success","data":{"resultType":"vector","result":[)" +
           std::string(results) + "]}}";
}

// Of the eight series three are offered. The bind mount repeats the device of /srv, /run is a
// tmpfs, /empty has size 0, /nan has no usable size, and the last series names no instance to list
// it under.
TEST(ServerListing, OffersEachInstancesFilesystemsAsAnExporterDoes) {
    const ServerListing listing = readServerListing(vector(R"(
        {"metric":{"instance":"web:9100","mountpoint":"/","fstype":"ext4","device":"/dev/sda1"},"value":[1,"1000"]},
        {"metric":{"instance":"web:9100","mountpoint":"/srv","fstype":"ext4","device":"/dev/sdb1"},"value":[1,"2000"]},
        {"metric":{"instance":"web:9100","mountpoint":"/srv/bind","fstype":"ext4","device":"/dev/sdb1"},"value":[1,"2000"]},
        {"metric":{"instance":"web:9100","mountpoint":"/run","fstype":"tmpfs","device":"tmpfs"},"value":[1,"2000"]},
        {"metric":{"instance":"web:9100","mountpoint":"/empty","fstype":"ext4","device":"/dev/x"},"value":[1,"0"]},
        {"metric":{"instance":"web:9100","mountpoint":"/nan","fstype":"ext4","device":"/dev/y"},"value":[1,"NaN"]},
        {"metric":{"instance":"db:9100","mountpoint":"/","fstype":"xfs","device":"/dev/vda"},"value":[1,"5"]},
        {"metric":{"mountpoint":"/","fstype":"xfs","device":"/dev/vda"},"value":[1,"5"]})"));
    ASSERT_EQ(listing.fault, "");
    ASSERT_EQ(listing.offered.size(), 2U);
    EXPECT_EQ(listing.offered.at("web:9100"), (std::vector<std::string>{"/", "/srv"}));
    EXPECT_EQ(listing.offered.at("db:9100"), (std::vector<std::string>{"/"}));
    EXPECT_NE(readServerListing("<html/>").fault, "");
}

// A rows' answer: web-03 scraped at 1000 s, evaluated at 1001 s.
std::string rowsAnswer(std::string_view up = "1", std::string_view scraped = "1000",
                       std::string_view size = "1000", std::string_view free = "400",
                       std::string_view extra = "") {
    // The three size series share these labels and differ in name alone. The up series has no
    // mountpoint, since it speaks for the whole machine.
    const std::string fs = R"("instance":"web-03:9100","job":"node","mountpoint":"/srv")";
    // In each value the first number is the evaluation time, 1001. The scrape time is the value of
    // the sample marked vistrel_sample, so the default age is 1001 - 1000 = 1 second. Text passed
    // as extra must begin with a comma, as it is appended to the list.
    return vector(
        R"({"metric":{"__name__":"up","instance":"web-03:9100","job":"node"},"value":[1001,")" +
        std::string(up) + R"("]},)" +
        R"({"metric":{"vistrel_sample":"time","instance":"web-03:9100","job":"node"},"value":[1001,")" +
        std::string(scraped) + R"("]},)" +
        R"({"metric":{"__name__":"node_filesystem_size_bytes",)" + fs + R"(},"value":[1001,")" +
        std::string(size) + R"("]},)" + R"({"metric":{"__name__":"node_filesystem_free_bytes",)" +
        fs + R"(},"value":[1001,")" + std::string(free) + R"("]},)" +
        R"({"metric":{"__name__":"node_filesystem_avail_bytes",)" + fs +
        R"(},"value":[1001,"300"]})" + std::string(extra));
}

struct RowCase : test::NamedCase {
    // Owned text, because rowsAnswer returns a temporary that a view would outlive.
    std::string body;
    std::string_view machine;
    std::string_view mount;
    bool named;             // the listing named web-03 for web-03:9100
    std::string_view cause; // "" where the figures come
};

class ServerRowLook : public testing::TestWithParam<RowCase> {};

TEST_P(ServerRowLook, GivesTheFiguresOrWhyNot) {
    const RowCase& c = GetParam();
    const std::string instance = "web-03:9100";
    // The pointer is null while no listing has given the machine's full instance, and the row must
    // then be found by name. The last argument is the age above which figures carry a note; these
    // are one second old, within the two allowed.
    const RemoteLook look = lookAtServerRow(readServerFigures(c.body), c.machine, c.mount,
                                            c.named ? &instance : nullptr, milliseconds(2000));
    EXPECT_EQ(look.cause, c.cause);
    EXPECT_EQ(look.state, c.cause.empty() ? RemoteState::Answered : RemoteState::Failed);
    if (c.cause.empty()) {
        EXPECT_EQ(look.figures.totalBytes, 1000);
        EXPECT_EQ(look.figures.usedBytes(), 600);
        EXPECT_EQ(look.figures.availableBytes, 300);
        EXPECT_EQ(look.note, "");
    }
}

// The cases keep views into this string, so it has to live as long as the whole test run.
const std::string kDown = "web-03 is down (the server cannot reach it)";

// StaleSample is 1001 - 700 = 301 seconds old and counts as down although up is 1.
// NoSampleOfANamedMachine and NoSuchMachine get the same empty reply: a machine that the listing
// once named is down, one never named is unknown. In SeriesTwice just the job differs, so nothing
// says which size is right. In TwoMachinesForOneName, ports 9100 and 9200 both fit "web-03", and
// the row fails instead of taking either.
INSTANTIATE_TEST_SUITE_P(
    , ServerRowLook,
    testing::Values(
        RowCase{"Figures", rowsAnswer(), "web-03", "/srv", true, ""},
        RowCase{"FiguresBeforeTheListing", rowsAnswer(), "web-03", "/srv", false, ""},
        RowCase{"WholeLabel", rowsAnswer(), "web-03:9100", "/srv", false, ""},
        RowCase{"UpZero", rowsAnswer("0"), "web-03", "/srv", true, kDown},
        RowCase{"UpNaN", rowsAnswer("NaN"), "web-03", "/srv", true, kDown},
        RowCase{"StaleSample", rowsAnswer("1", "700"), "web-03", "/srv", true, kDown},
        RowCase{"NoSampleOfANamedMachine", vector(""), "web-03", "/srv", true, kDown},
        RowCase{"NoSuchMachine", vector(""), "web-09", "/srv", false,
                "web-09: the server has no such machine"},
        RowCase{"NotMounted", rowsAnswer(), "web-03", "/gone", true,
                "web-03: /gone is not mounted there"},
        RowCase{"NaNSize", rowsAnswer("1", "1000", "NaN"), "web-03", "/srv", true,
                "web-03: /srv: the answer gives NaN as its size"},
        RowCase{"FreeAboveSize", rowsAnswer("1", "1000", "1000", "1001"), "web-03", "/srv", true,
                "web-03: /srv: the answer gives more free bytes than its size"},
        RowCase{"NegativeFree", rowsAnswer("1", "1000", "1000", "-1"), "web-03", "/srv", true,
                "web-03: /srv: the answer gives a negative free bytes"},
        RowCase{
            "SeriesTwice",
            rowsAnswer(
                "1", "1000", "1000", "400",
                R"(,{"metric":{"__name__":"node_filesystem_size_bytes","instance":"web-03:9100","job":"other","mountpoint":"/srv"},"value":[1001,"5"]})"),
            "web-03", "/srv", true, "web-03: /srv: the answer gives the same series twice"},
        RowCase{
            "TwoMachinesForOneName",
            rowsAnswer(
                "1", "1000", "1000", "400",
                R"(,{"metric":{"__name__":"up","instance":"web-03:9200","job":"node"},"value":[1001,"1"]})"),
            "web-03", "/srv", false, "web-03: the server has more than one machine of that name"}),
    test::CaseName{});

TEST(ServerRowAsOf, AnOldScrapeIsSaidWithItsTime) {
    const std::string instance = "web-03:9100";
    // Scraped at 1000 s, answered 61 s later: the time said is the scrape's, in local time.
    const ServerFigures figures = readServerFigures(
        rowsAnswer("1", "1000")
            .replace(rowsAnswer().find("[1001,\"1000\"]"), 13, "[1061,\"1000\"]"));
    const std::time_t scraped = 1000;
    std::array<char, 16> local{};
    // The expected text goes through local time too, so the test holds in any time zone. A result
    // of 0 would mean that the buffer was too small.
    ASSERT_NE(std::strftime(local.data(), local.size(), "%H:%M:%S", std::localtime(&scraped)), 0U);
    EXPECT_EQ(lookAtServerRow(figures, "web-03", "/srv", &instance, seconds(60)).note,
              std::string("as of ") + local.data());
    // An age of 61 seconds is within 62, so nothing is said; with 60 above it was over.
    EXPECT_EQ(lookAtServerRow(figures, "web-03", "/srv", &instance, seconds(62)).note, "");
}

// Five series leave two slopes, /srv and /other. The two for /twice differ in job alone and cannot
// be told apart by instance and mount point, so both are left out, and NaN is no rate.
TEST(ServerRowHistory, GivesTheRateOfItsOwnFilesystemOnly) {
    const ServerSlopes slopes = readServerSlopes(vector(R"(
        {"metric":{"instance":"web-03:9100","job":"node","mountpoint":"/srv"},"value":[1,"-36.4"]},
        {"metric":{"instance":"web-03:9100","job":"node","mountpoint":"/other"},"value":[1,"-1"]},
        {"metric":{"instance":"web-03:9100","job":"node","mountpoint":"/twice"},"value":[1,"-1"]},
        {"metric":{"instance":"web-03:9100","job":"two","mountpoint":"/twice"},"value":[1,"-2"]},
        {"metric":{"instance":"web-03:9100","job":"node","mountpoint":"/nan"},"value":[1,"NaN"]})"));
    ASSERT_EQ(slopes.fault, "");
    EXPECT_EQ(slopes.slopes.size(), 2U) << "neither of two series, nor NaN";
    const std::string instance = "web-03:9100";
    const ServerFigures figures = readServerFigures(rowsAnswer());
    // A negative slope means that available space shrinks, here by 36.4 bytes a second.
    EXPECT_EQ(
        lookAtServerRow(figures, "web-03", "/srv", &instance, seconds(2), &slopes).availableSlope,
        -36.4);
    // The slopes are optional: without them the look simply has no rate.
    EXPECT_EQ(lookAtServerRow(figures, "web-03", "/srv", &instance, seconds(2)).availableSlope,
              std::nullopt);
}

// Claims and closes requests through its helpers, all starting at m_start. An assertion that fails
// inside a helper ends that helper but not the test that called it.
class ServerReadingsOfOneServer : public testing::Test {
protected:
    using Clock = ServerReadings::Clock;

    void listing(std::string_view results) {
        ASSERT_TRUE(m_readings.startListing(m_start));
        m_readings.toldListing(
            {std::make_shared<const ServerListing>(readServerListing(vector(results))), "", false});
    }
    void rows(ServerOutcome<ServerFigures> outcome, std::vector<ServerRow> asked) {
        ASSERT_TRUE(m_readings.startRows(m_start));
        // The reply must carry the rows it was asked for, so that look can tell a row not yet
        // asked about from one the server does not have. The shared answer is const, so a copy is
        // changed and put in its place.
        if (outcome.answer) {
            auto figures = std::make_shared<ServerFigures>(*outcome.answer);
            figures->asked = std::move(asked);
            outcome.answer = figures;
        }
        m_readings.toldRows(std::move(outcome));
    }
    RemoteLook look(std::string_view machine, seconds at = seconds(1)) const {
        return m_readings.look(machine, "/srv", m_start + at, seconds(2));
    }

    // The second argument holds the names in the hosts file, which take precedence over the
    // server's machines of the same name.
    ServerReadings m_readings{"prom:9090", {"nas"}};
    Clock::time_point m_start = Clock::now();
};

constexpr std::string_view kListing = R"(
    {"metric":{"instance":"web-03:9100","mountpoint":"/srv","fstype":"ext4","device":"/dev/a"},"value":[1,"1"]},
    {"metric":{"instance":"nas:9100","mountpoint":"/","fstype":"ext4","device":"/dev/a"},"value":[1,"1"]},
    {"metric":{"instance":"box:1","mountpoint":"/","fstype":"ext4","device":"/dev/a"},"value":[1,"1"]},
    {"metric":{"instance":"box:2","mountpoint":"/","fstype":"ext4","device":"/dev/a"},"value":[1,"1"]})";

TEST_F(ServerReadingsOfOneServer, ListTheMachinesByName) {
    EXPECT_TRUE(m_readings.entries().empty());
    listing(kListing);
    // The port is dropped where the name alone is clear, as for web-03. Both box instances keep
    // theirs, or they would read the same, and nas is left to the hosts file.
    EXPECT_EQ(m_readings.entries(),
              (std::vector<std::string>{"box:1:/", "box:2:/", "web-03:/srv"}));
    EXPECT_EQ(m_readings.instanceOf("web-03"), "web-03:9100");
    EXPECT_EQ(m_readings.instanceOf("nas"), std::nullopt); // the hosts file's nas wins
    // A machine gone from a later listing stays, with its name.
    ASSERT_FALSE(m_readings.startListing(m_start + seconds(59)));
    // A listing that named machines is good for a minute from its start: refused at 59 seconds,
    // due at 60.
    ASSERT_TRUE(m_readings.startListing(m_start + seconds(60)));
    m_readings.toldListing(
        {std::make_shared<const ServerListing>(readServerListing(vector(""))), "", false});
    EXPECT_EQ(m_readings.entries().size(), 3U);
}

TEST_F(ServerReadingsOfOneServer, AskTheListingAtEveryTickUntilOneWithMachinesComes) {
    ASSERT_TRUE(m_readings.startListing(m_start));
    EXPECT_FALSE(m_readings.startListing(m_start + seconds(1))); // one out at a time
    m_readings.toldListing({nullptr, "connection refused", false});
    // After a failure the next tick may ask again at once, without waiting out the minute.
    ASSERT_TRUE(m_readings.startListing(m_start + seconds(2)));
    m_readings.toldListing(
        {std::make_shared<const ServerListing>(readServerListing(vector(""))), "", false});
    // A valid but empty listing does not count as listed, so asking goes on at the next tick.
    EXPECT_FALSE(m_readings.listed()) << "a server that has scraped nothing yet";
    EXPECT_TRUE(m_readings.startListing(m_start + seconds(3)));
}

TEST_F(ServerReadingsOfOneServer, RowsWaitForTheirQueryThenTakeItsFigures) {
    EXPECT_EQ(look("web-03").state, RemoteState::Pending);
    // The figures are found although no listing has come yet, because the port can be left off
    // when matching the name.
    rows({std::make_shared<const ServerFigures>(readServerFigures(rowsAnswer())), "", false},
         {{"web-03", "/srv"}});
    const RemoteLook figures = look("web-03");
    ASSERT_EQ(figures.state, RemoteState::Answered) << figures.cause;
    EXPECT_EQ(figures.figures.totalBytes, 1000);
    // A row the last query did not ask for (just picked) waits for the next.
    EXPECT_EQ(look("web-04").state, RemoteState::Pending);
}

TEST_F(ServerReadingsOfOneServer, AskTheHistoryOnceAMinuteOrForOtherRows) {
    const std::vector<ServerRow> rows = {{"web-03", "/srv"}};
    EXPECT_FALSE(m_readings.startHistory(m_start, {})) << "no rows, no history";
    ASSERT_TRUE(m_readings.startHistory(m_start, rows));
    EXPECT_FALSE(m_readings.startHistory(m_start + seconds(1), rows)) << "one out at a time";
    m_readings.toldHistory({nullptr, "connection refused", false});
    // A failed request uses up its minute as well, so the same rows are not asked again at 2 s.
    EXPECT_FALSE(m_readings.startHistory(m_start + seconds(2), rows));
    const std::vector<ServerRow> more = {{"web-03", "/srv"}, {"web-03", "/"}};
    // A changed set of rows does not wait for the minute, and it starts a new one: the request at
    // 3 s makes the next due at 63 s.
    ASSERT_TRUE(m_readings.startHistory(m_start + seconds(3), more));
    m_readings.toldHistory({nullptr, "connection refused", false});
    EXPECT_TRUE(m_readings.startHistory(m_start + seconds(63), more));
}

TEST_F(ServerReadingsOfOneServer, AServerThatDoesNotAnswerTakesAllItsRows) {
    ASSERT_TRUE(m_readings.startRows(m_start));
    EXPECT_EQ(look("web-03", seconds(1)).state, RemoteState::Pending);
    // No reply was ever told here. At 1 s the request is within the bound of two seconds; at 3 s
    // it is past it.
    const RemoteLook late = look("web-03", seconds(3));
    EXPECT_EQ(late.state, RemoteState::NotResponding);
    EXPECT_EQ(late.cause, "web-03: the server at prom:9090 is not responding");
    m_readings.toldRows({nullptr, "connection refused", false});
    // A failure of the server outranks waiting: web-04 was not asked about, yet it shows the
    // server's cause and not Pending.
    EXPECT_EQ(look("web-04").cause, "web-04: the server at prom:9090: connection refused");
    ASSERT_TRUE(m_readings.startRows(m_start));
    // The transfer itself succeeded, so the outcome has no cause; the one shown comes from the
    // fault found while parsing.
    m_readings.toldRows({std::make_shared<const ServerFigures>(readServerFigures("{")), "", false});
    EXPECT_EQ(look("web-04").cause,
              "web-04: the server at prom:9090: the answer is not the server's JSON");
}

} // namespace
} // namespace vistrel
