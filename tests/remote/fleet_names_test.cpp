#include "remote/fleet_names.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(InstanceHost, IsTheLabelWithoutItsPort) {
    EXPECT_EQ(instanceHost("web-03:9100"), "web-03");
    EXPECT_EQ(instanceHost("10.0.0.5:9100"), "10.0.0.5");
    EXPECT_EQ(instanceHost("[::1]:9100"), "[::1]");
    EXPECT_EQ(instanceHost("web-03"), "web-03");
    EXPECT_EQ(instanceHost("::1"), "::1");
    EXPECT_EQ(instanceHost("web-03:http"), "web-03:http");
    EXPECT_EQ(instanceHost("web-03:"), "web-03:");
}

struct NamingCase : test::NamedCase {
    std::vector<std::string> instances;
    std::vector<std::string> taken;
    std::vector<MachineName> named;
};

class MachineNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(MachineNaming, ByHostPartUnlessShared) {
    const NamingCase& c = GetParam();
    EXPECT_EQ(nameMachines(c.instances, c.taken), c.named);
}

INSTANTIATE_TEST_SUITE_P(
    , MachineNaming,
    testing::Values(
        NamingCase{"HostParts",
                   {"web-03:9100", "db:9100", "web-01:9100"},
                   {},
                   {{"db", "db:9100"}, {"web-01", "web-01:9100"}, {"web-03", "web-03:9100"}}},
        NamingCase{"SharedHostPartsWhole",
                   {"box:9100", "box:9200", "nas:9100"},
                   {},
                   {{"box:9100", "box:9100"}, {"box:9200", "box:9200"}, {"nas", "nas:9100"}}},
        NamingCase{"WithoutPortShares",
                   {"box", "box:9100"},
                   {},
                   {{"box", "box"}, {"box:9100", "box:9100"}}},
        NamingCase{"GivenTwiceOnce", {"nas:9100", "nas:9100"}, {}, {{"nas", "nas:9100"}}},
        NamingCase{"ExporterLineWins", {"nas:9100", "web:9100"}, {"nas"}, {{"web", "web:9100"}}},
        NamingCase{"ExporterLineOnlyTakesItsName",
                   {"box:9100", "box:9200"},
                   {"box"},
                   {{"box:9100", "box:9100"}, {"box:9200", "box:9200"}}},
        NamingCase{
            "UnnameableLeftOut", {"http://x:9100/metrics", "a b:1", "ok:1"}, {}, {{"ok", "ok:1"}}},
        NamingCase{"LongButFits",
                   {"db-primary.eu-west.example.org:9100"},
                   {},
                   {{"db-primary.eu-west.example.org", "db-primary.eu-west.example.org:9100"}}}),
    test::CaseName{});

TEST(MayBeMachine, TheWholeLabelOrItsHostPart) {
    EXPECT_TRUE(mayBeMachine("web-03:9100", "web-03"));
    EXPECT_TRUE(mayBeMachine("web-03:9100", "web-03:9100"));
    EXPECT_FALSE(mayBeMachine("web-03:9100", "web-0"));
    EXPECT_FALSE(mayBeMachine("web-030:9100", "web-03"));
}

} // namespace
} // namespace vistrel
