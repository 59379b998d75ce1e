/*
 * Tests the conversions between UTF-8 and UTF-16, which treat bad input differently: toWide
 * refuses the whole text, while toUtf8 puts a replacement character in the place of what it cannot
 * convert.
 */
#include "platform/windows/wide_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vistrel::windows {
namespace {

struct WideCase : test::NamedCase {
    std::string utf8;
    // No value means refused, which is distinct from the empty string that empty input gives.
    std::optional<std::wstring> wide;
};

class ToWide : public ::testing::TestWithParam<WideCase> {};

TEST_P(ToWide, ConvertsValidTextAndRejectsTheRest) {
    EXPECT_EQ(toWide(GetParam().utf8), GetParam().wide);
}

using namespace std::string_literals;

// The s suffix on the NUL case keeps the bytes after the NUL, which a plain literal would lose on
// its way into std::string.
INSTANTIATE_TEST_SUITE_P(, ToWide,
                         ::testing::Values(WideCase{"Empty", "", L""},
                                           WideCase{"Ascii", "C:\\", L"C:\\"},
                                           WideCase{"TwoThreeAndFourBytes",
                                                    "\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xbe",
                                                    L"\u00e9\u20ac\U0001F4BE"},
                                           WideCase{"BadLeadByte", "C:\\\xff", std::nullopt},
                                           WideCase{"CutSequence", "C:\\\xe2\x82", std::nullopt},
                                           WideCase{"Overlong", "\xc0\xaf", std::nullopt},
                                           WideCase{"EmbeddedNul", "C:\\\0D:\\"s, std::nullopt}),
                         test::CaseName{});

TEST(ToUtf8, RoundTripsAndReplacesALoneSurrogate) {
    const std::string text = "c: [\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xbe]";
    EXPECT_EQ(toUtf8(toWide(text).value()), text);
    // The expected literal is split because the b would otherwise be read as another hex digit of
    // \xbd.
    EXPECT_EQ(toUtf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xef\xbf\xbd"
                                                                 "b");
    EXPECT_EQ(toUtf8(L""), "");
}

} // namespace
} // namespace vistrel::windows
