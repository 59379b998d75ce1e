/*
 * Checks the reader that turns a server's JSON reply to an instant query into labelled samples. A
 * reply is taken whole or refused whole: either the fault is empty and the samples are there, or
 * the fault says why and there are none. Text that the server supplies for an error is made
 * printable before it becomes part of the fault.
 */
#include "remote/server_answer.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vistrel {
namespace {

TEST(ServerAnswer, ReadsAnInstantVector) {
    const ServerAnswer answer = readServerAnswer(R"({"status":"success","data":{
        "resultType":"vector","result":[
          {"metric":{"__name__":"up","job":"node","instance":"web-03:9100"},
           "value":[1700000000.125,"1"]},
          {"metric":{"mountpoint":"/srv/my \"disk\"\\\u00e9\ud83d\ude00","instance":"a"},
           "value":[1700000000.125,"NaN"]},
          {"metric":{},"value":[1700000000.125,"-Inf"]},
          {"metric":{"x":"y"},"value":[1.7e9,"4000000000000"], "extra": [1, {"a": null}]}
        ]}, "infos": ["fine"]})");
    ASSERT_EQ(answer.fault, "");
    // The size is asserted, not just expected, because the lines below index the samples.
    ASSERT_EQ(answer.samples.size(), 4U);
    const ServerSample& up = answer.samples[0];
    EXPECT_EQ(up.label("instance"), "web-03:9100");
    EXPECT_EQ(up.label("__name__"), "up");
    // A label that is absent reads as empty text, so callers cannot tell it from one set to "".
    EXPECT_EQ(up.label("none"), "");
    // Exact comparison works here because .125 is an eighth, which a double holds without
    // rounding.
    EXPECT_EQ(up.time, 1700000000.125);
    EXPECT_EQ(up.value, 1);
    EXPECT_EQ(answer.samples[1].label("mountpoint"), "/srv/my \"disk\"\\\xc3\xa9\xf0\x9f\x98\x80");
    // NaN is unequal even to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(answer.samples[1].value));
    EXPECT_EQ(answer.samples[2].value, -INFINITY);
    EXPECT_EQ(answer.samples[3].value, 4e12);
}

struct BadAnswer : test::NamedCase {
    std::string_view body;
    std::string_view fault; // a part of it
};

class ServerAnswerRefused : public testing::TestWithParam<BadAnswer> {};

TEST_P(ServerAnswerRefused, SaysWhy) {
    const ServerAnswer answer = readServerAnswer(GetParam().body);
    EXPECT_NE(answer.fault.find(GetParam().fault), std::string::npos) << answer.fault;
    // No samples may be left over from the part read before the fault, or a caller could show half
    // an answer.
    EXPECT_TRUE(answer.samples.empty());
}

constexpr std::string_view kNotJson = "not the server's JSON";

// Replies that are valid JSON but not of the expected shape, such as OtherJson or NoData, get the
// same fault as broken text. A more telling fault is kept for replies that can be understood but
// not used: a histogram, a matrix, a repeated label, an error. A warning also refuses the reply,
// although its status is success. LoneSurrogate has the second half of a pair without the first,
// and LeadingZero writes 1 as 01, which JSON forbids.
INSTANTIATE_TEST_SUITE_P(
    , ServerAnswerRefused,
    testing::Values(
        BadAnswer{"Empty", "", kNotJson},
        BadAnswer{"Html", "<html>Prometheus Time Series Collection</html>", kNotJson},
        BadAnswer{"ExporterText", "node_filesystem_size_bytes{mountpoint=\"/\"} 1\n", kNotJson},
        BadAnswer{"OtherJson", R"({"hello":"world"})", kNotJson},
        BadAnswer{"CutShort", R"({"status":"success","data":{"resultType":"vector","result":[)",
                  kNotJson},
        BadAnswer{"TrailingGarbage",
                  R"({"status":"success","data":{"resultType":"vector","result":[]}} x)", kNotJson},
        BadAnswer{"TrailingComma",
                  R"({"status":"success","data":{"resultType":"vector","result":[],}})", kNotJson},
        BadAnswer{"RawControlInString", "{\"status\":\"succ\x01\"}", kNotJson},
        BadAnswer{"LoneSurrogate",
                  R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{"a":"\udc00"},"value":[1,"1"]}]}})",
                  kNotJson},
        BadAnswer{"LeadingZero", R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{},"value":[01,"1"]}]}})",
                  kNotJson},
        BadAnswer{"DeepNesting",
                  std::string_view("{\"x\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                   "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"),
                  kNotJson},
        BadAnswer{"ValueNoNumber", R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{},"value":[1,"twelve"]}]}})",
                  "no number"},
        BadAnswer{"ValueNotAPair", R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{},"value":[1,"1",2]}]}})",
                  kNotJson},
        BadAnswer{"LabelTwice", R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{"a":"1","a":"2"},"value":[1,"1"]}]}})",
                  "label twice"},
        BadAnswer{"Histogram", R"({"status":"success","data":{"resultType":"vector","result":[
                    {"metric":{},"histogram":[1,{"count":"1"}]}]}})",
                  "histogram"},
        BadAnswer{"Error",
                  R"({"status":"error","errorType":"bad_data","error":"parse error at char 7"})",
                  "the server answers with an error: parse error at char 7"},
        BadAnswer{"ErrorWithControls", "{\"status\":\"error\",\"error\":\"a\\nb\\u0007\"}",
                  "error: a?b?"},
        BadAnswer{"Warning", R"({"status":"success","warnings":["results truncated"],
                    "data":{"resultType":"vector","result":[]}})",
                  "the server warns: results truncated"},
        BadAnswer{"Matrix", R"({"status":"success","data":{"resultType":"matrix","result":[]}})",
                  "no instant vector"},
        BadAnswer{"NoData", R"({"status":"success"})", kNotJson},
        BadAnswer{"OtherStatus", R"({"status":"fine","data":{"resultType":"vector","result":[]}})",
                  kNotJson}),
    test::CaseName{});

// The tab is a control character and 0xff can occur nowhere in UTF-8; each becomes one question
// mark.
TEST(ServerAnswer, ShownTextIsPrintableAndShort) {
    EXPECT_EQ(shownServerText("a\tb\xff"), "a?b?");
    // The limit counts bytes, and 500 letters must come down to 163.
    EXPECT_EQ(shownServerText(std::string(500, 'x')).size(), 163U);
}

} // namespace
} // namespace vistrel
