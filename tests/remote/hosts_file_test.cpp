#include "remote/hosts_file.h"

#include "support/case_name.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct HostsCase : test::NamedCase {
    std::string_view text;
    std::vector<std::string> hosts; // their names, in order
    std::vector<int> badLines;      // the lines named as bad, in order
    std::string_view cause = "";    // a part of the first bad line's cause
};

class HostsLines : public testing::TestWithParam<HostsCase> {};

TEST_P(HostsLines, KeepTheGoodLinesAndNameTheBadOnes) {
    const HostsCase& c = GetParam();
    const HostsText parsed = parseHostsText(c.text, "/etc/vistrel/");
    std::vector<std::string> names;
    for (const RemoteHost& host : parsed.hosts) {
        names.push_back(host.name);
    }
    EXPECT_EQ(names, c.hosts);
    std::vector<int> lines;
    for (const HostsLineError& error : parsed.errors) {
        lines.push_back(error.line);
        EXPECT_EQ(error.cause.find("s3cret"), std::string::npos) << error.cause;
    }
    EXPECT_EQ(lines, c.badLines);
    if (!c.cause.empty() && !parsed.errors.empty()) {
        EXPECT_NE(parsed.errors[0].cause.find(c.cause), std::string::npos)
            << parsed.errors[0].cause;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , HostsLines,
    testing::Values(
        HostsCase{"CommentsAndBlankLines",
                  "# NAME   URL of its node exporter\n"
                  "\n"
                  "nas      http://nas.local:9100/metrics   # the one in the cupboard\n"
                  "  \t\n"
                  "vps\thttps://admin:s3cret@vps.example.org:9100/metrics\r\n",
                  {"nas", "vps"},
                  {}},
        HostsCase{"NoNewlineAtTheEnd", "a-b_c.9 http://h:1", {"a-b_c.9"}, {}},
        HostsCase{"SixteenCharacterName", "abcdefghijklmnop http://h:1/", {"abcdefghijklmnop"}, {}},
        HostsCase{"SeventeenCharacterName", "abcdefghijklmnopq http://h:1/", {}, {1}, "1 to 16"},
        HostsCase{"NameWithColon", "na:s http://h:1/\nok http://h:2/", {"ok"}, {1}, "NAME"},
        HostsCase{"NameWithoutUrl", "nas\n", {}, {1}, "no URL"},
        HostsCase{"BadUrlOthersCount",
                  "a http://h:1/\nb http://b:s3cret@h/\nc http://h:3/",
                  {"a", "c"},
                  {2},
                  "only with https"},
        HostsCase{"NameTwice", "nas http://a:1/\n\nnas http://b:1/", {"nas"}, {3}, "on line 1"},
        HostsCase{"ExtraWordNotEchoed", "vps https://admin:pa@vps/ s3cret", {}, {1}, "word 3"},
        HostsCase{"CaForHttp", "nas http://nas:9100/ ca=ca.pem", {}, {1}, "https"},
        HostsCase{"CaTwice", "vps https://vps/ ca=a.pem ca=b.pem", {}, {1}, "twice"},
        HostsCase{"EmptyCa", "vps https://vps/ ca=", {}, {1}, "no file"},
        HostsCase{"CommentRightAfterUrl", "vps https://vps/ #ca=x.pem", {"vps"}, {}}),
    test::CaseName{});

TEST(HostsServerLine, NamesOnePrometheusServerBesideTheExporters) {
    const HostsText parsed = parseHostsText("nas http://nas:9100/metrics\n"
                                            "*   https://prom.lan:9090/prometheus/ ca=ca.pem\n"
                                            "*   http://other:9090\n"
                                            "x   http://prom.lan:9090/?a=1\n"
                                            "*x  http://prom.lan:9090\n",
                                            "/cfg/");
    ASSERT_EQ(parsed.hosts.size(), 2U);
    EXPECT_EQ(parsed.hosts[0].name, "nas");
    ASSERT_TRUE(parsed.server);
    EXPECT_EQ(parsed.server->name, "*");
    EXPECT_EQ(parsed.server->url.requestUrl(), "https://prom.lan:9090/prometheus");
    EXPECT_EQ(parsed.server->caFile, "/cfg/ca.pem");
    ASSERT_EQ(parsed.errors.size(), 2U);
    EXPECT_EQ(parsed.errors[0].line, 3);
    EXPECT_NE(parsed.errors[0].cause.find("on line 2 already"), std::string::npos);
    EXPECT_EQ(parsed.errors[1].line, 5);
}

TEST(HostsServerLine, APasswordOnItCounts) {
    EXPECT_TRUE(parseHostsText("* https://u:s3cret@prom:9090\n", "").holdsPassword());
    EXPECT_FALSE(parseHostsText("* https://u@prom:9090\n", "").holdsPassword());
}

TEST(HostsCaFile, IsTakenFromTheHostsFilesDirectory) {
    const HostsText parsed =
        parseHostsText("a https://a/ ca=private.pem\nb https://b/ ca=/etc/ssl/b.pem\n", "/cfg/");
    ASSERT_EQ(parsed.hosts.size(), 2U);
    EXPECT_EQ(parsed.hosts[0].caFile, "/cfg/private.pem");
    EXPECT_EQ(parsed.hosts[1].caFile, "/etc/ssl/b.pem");
}

class HostsFileRead : public testing::Test {
protected:
    std::string write(std::string_view text) {
        const std::string path = m_dir.file("hosts");
        test::writeBytes(path, text);
        return path;
    }
    test::TempDir m_dir;
};

TEST_F(HostsFileRead, MissingFileIsSilentUnlessNamed) {
    const std::string path = m_dir.file("hosts");
    const HostsFile quiet = readHostsFile(path, false);
    EXPECT_TRUE(quiet.hosts.empty());
    EXPECT_TRUE(quiet.messages.empty());
    const HostsFile named = readHostsFile(path, true);
    EXPECT_TRUE(named.hosts.empty());
    ASSERT_EQ(named.messages.size(), 1U);
    EXPECT_NE(named.messages[0].find(path), std::string::npos) << named.messages[0];
}

TEST_F(HostsFileRead, BadLinesAreNamedWithTheFileAndTheirNumber) {
    const std::string path = write("ok http://a:1/\nbad\n# fine\nalso bad here\n");
    const HostsFile read = readHostsFile(path, false);
    ASSERT_EQ(read.hosts.size(), 1U);
    EXPECT_EQ(read.hosts[0].name, "ok");
    ASSERT_EQ(read.messages.size(), 2U);
    EXPECT_EQ(read.messages[0].rfind("\"" + path + "\", line 2: ", 0), 0U) << read.messages[0];
    EXPECT_EQ(read.messages[1].rfind("\"" + path + "\", line 4: ", 0), 0U) << read.messages[1];
}

TEST_F(HostsFileRead, RelativeCaIsBesideTheFile) {
    const std::string path = write("vps https://vps/ ca=my-ca.pem\n");
    const HostsFile read = readHostsFile(path, false);
    ASSERT_EQ(read.hosts.size(), 1U);
    EXPECT_EQ(read.hosts[0].caFile, m_dir.file("my-ca.pem"));
}

TEST_F(HostsFileRead, ADirectoryOrAHugeFileIsNoHostsFile) {
    std::filesystem::create_directory(m_dir.path() / "dir");
    EXPECT_EQ(readHostsFile(m_dir.file("dir"), false).messages.size(), 1U);
    const std::string path = write(std::string(kMaxHostsFileSize + 1, '#'));
    const HostsFile read = readHostsFile(path, false);
    EXPECT_TRUE(read.hosts.empty());
    ASSERT_EQ(read.messages.size(), 1U);
    EXPECT_NE(read.messages[0].find("larger"), std::string::npos);
}

} // namespace
} // namespace vistrel
