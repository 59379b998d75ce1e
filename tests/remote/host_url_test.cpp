#include "remote/host_url.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <variant>

namespace vistrel {
namespace {

struct AcceptedUrl : test::NamedCase {
    std::string_view text;
    std::string_view requestUrl;
    std::string_view shownUrl;
    std::string_view user;
    std::string_view password;
};

class HostUrlAccepted : public testing::TestWithParam<AcceptedUrl> {};

TEST_P(HostUrlAccepted, GivesTheRequestAndHidesThePassword) {
    const AcceptedUrl& c = GetParam();
    auto parsed = parseHostUrl(c.text);
    ASSERT_TRUE(std::holds_alternative<HostUrl>(parsed)) << std::get<UrlRefusal>(parsed).cause;
    const HostUrl& url = std::get<HostUrl>(parsed);
    EXPECT_EQ(url.requestUrl(), c.requestUrl);
    EXPECT_EQ(url.shownUrl(), c.shownUrl);
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    , HostUrlAccepted,
    testing::Values(AcceptedUrl{"Plain", "http://nas.local:9100/metrics",
                                "http://nas.local:9100/metrics?collect%5B%5D=filesystem",
                                "http://nas.local:9100/metrics?collect%5B%5D=filesystem", "", ""},
                    AcceptedUrl{"NoPathMeansMetrics", "http://10.0.0.2:9100",
                                "http://10.0.0.2:9100/metrics?collect%5B%5D=filesystem",
                                "http://10.0.0.2:9100/metrics?collect%5B%5D=filesystem", "", ""},
                    AcceptedUrl{"OwnQueryKept", "http://nas:9100/m?x=1", "http://nas:9100/m?x=1",
                                "http://nas:9100/m?x=1", "", ""},
                    AcceptedUrl{"EmptyQueryKept", "http://nas:9100/metrics?",
                                "http://nas:9100/metrics?", "http://nas:9100/metrics?", "", ""},
                    AcceptedUrl{"DefaultPorts", "HTTPS://vps/metrics",
                                "https://vps:443/metrics?collect%5B%5D=filesystem",
                                "https://vps:443/metrics?collect%5B%5D=filesystem", "", ""},
                    AcceptedUrl{"UserAndPasswordDecoded",
                                "https://ad%40min:s%3Acret%25@vps:9100/metrics",
                                "https://vps:9100/metrics?collect%5B%5D=filesystem",
                                "https://ad@min@vps:9100/metrics?collect%5B%5D=filesystem",
                                "ad@min", "s:cret%"},
                    AcceptedUrl{"PasswordWithAt", "https://admin:a@b@vps:9100/",
                                "https://vps:9100/?collect%5B%5D=filesystem",
                                "https://admin@vps:9100/?collect%5B%5D=filesystem", "admin", "a@b"},
                    AcceptedUrl{"Ipv6", "http://[::1]:9100/metrics",
                                "http://[::1]:9100/metrics?collect%5B%5D=filesystem",
                                "http://[::1]:9100/metrics?collect%5B%5D=filesystem", "", ""}),
    test::CaseName{});

struct RefusedUrl : test::NamedCase {
    std::string_view text;
    std::string_view cause; // a part of the cause
};

class HostUrlRefused : public testing::TestWithParam<RefusedUrl> {};

TEST_P(HostUrlRefused, SaysWhyWithoutRepeatingTheUrl) {
    const RefusedUrl& c = GetParam();
    auto parsed = parseHostUrl(c.text);
    ASSERT_TRUE(std::holds_alternative<UrlRefusal>(parsed));
    const std::string& cause = std::get<UrlRefusal>(parsed).cause;
    EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    EXPECT_EQ(cause.find("s3cret"), std::string::npos) << cause;
}

INSTANTIATE_TEST_SUITE_P(
    , HostUrlRefused,
    testing::Values(
        RefusedUrl{"PasswordOverHttp", "http://admin:s3cret@nas:9100/metrics", "only with https"},
        RefusedUrl{"UserOverHttp", "http://admin@nas:9100/metrics", "only with https"},
        RefusedUrl{"OtherScheme", "ftp://nas/metrics", "http:// or https://"},
        RefusedUrl{"NoScheme", "nas:9100/metrics", "http:// or https://"},
        RefusedUrl{"NoMachine", "http://:9100/metrics", "names no machine"},
        RefusedUrl{"PortZero", "http://nas:0/", "port"},
        RefusedUrl{"PortTooLarge", "http://nas:65536/", "port"},
        RefusedUrl{"PortNotNumber", "http://nas:91a/", "port"},
        RefusedUrl{"EmptyPort", "http://nas:/", "no port"},
        RefusedUrl{"Fragment", "https://admin:s3cret@nas/metrics#x", "fragment"},
        RefusedUrl{"ControlCharacter", "http://nas/me\ttrics", "control"},
        RefusedUrl{"BadEscape", "https://admin:s3cret%G1@nas/", "hex digits"},
        RefusedUrl{"PasswordWithoutUser", "https://:s3cret@nas/", "no user"},
        RefusedUrl{"EscapedNewlineInPassword", "https://admin:s3cret%0A@nas/", "control"},
        RefusedUrl{"BadMachineName", "http://na$s/", "machine name"},
        RefusedUrl{"UnclosedIpv6", "http://[::1/", "\"]\""},
        RefusedUrl{"UnescapedInPath", "http://nas/a\"b", "escape"}),
    test::CaseName{});

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

TEST(ServerUrl, ThePathIsThePrefixOfTheApi) {
    const auto plain = parseHostUrl("http://prom.lan:9090", UrlUse::Server);
    ASSERT_TRUE(std::holds_alternative<HostUrl>(plain));
    EXPECT_EQ(std::get<HostUrl>(plain).requestUrl(), "http://prom.lan:9090");
    const auto prefixed = parseHostUrl("https://u:p@prom.lan/prom//", UrlUse::Server);
    ASSERT_TRUE(std::holds_alternative<HostUrl>(prefixed));
    EXPECT_EQ(std::get<HostUrl>(prefixed).requestUrl(), "https://prom.lan:443/prom");
    EXPECT_EQ(std::get<HostUrl>(prefixed).origin(), "https://prom.lan:443");
    const auto query = parseHostUrl("http://prom.lan:9090/?query=up", UrlUse::Server);
    ASSERT_TRUE(std::holds_alternative<UrlRefusal>(query));
    EXPECT_NE(std::get<UrlRefusal>(query).cause.find("no query"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<UrlRefusal>(
        parseHostUrl("http://u:p@prom.lan:9090", UrlUse::Server)));
}

} // namespace
} // namespace vistrel
