/*
 * Checks how quotedText puts a text between quotes for a message: printable characters and
 * well-formed UTF-8 stay, and other bytes become \x with two hex digits. One table drives one
 * test, which compares the whole result.
 */
#include "settings/message_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

struct QuoteCase : test::NamedCase {
    std::string text;
    std::string quoted;
};

class QuotedText : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedText, ShowsEveryByteAndHidesNone) {
    EXPECT_EQ(quotedText(GetParam().text), GetParam().quoted);
}

// Malformed UTF-8 is escaped byte by byte: overlong forms, surrogates and sequences cut short.
// Quotes and backslashes are not escaped, so the result is for reading and cannot always be turned
// back into the text. The NUL case needs its explicit length, or the literal would end at "a".
INSTANTIATE_TEST_SUITE_P(
    , QuotedText,
    testing::Values(QuoteCase{"Plain", "/home/me/monitor.dat", "\"/home/me/monitor.dat\""},
                    QuoteCase{"Empty", "", "\"\""},
                    QuoteCase{"Utf8Kept", "/media/\xc3\xa9t\xc3\xa9",
                              "\"/media/\xc3\xa9t\xc3\xa9\""},
                    QuoteCase{"Latin1Escaped", "/media/l\xfc", "\"/media/l\\xfc\""},
                    QuoteCase{"NulDoesNotCut", std::string("a\0b", 3), "\"a\\x00b\""},
                    QuoteCase{"ControlBytes", "tab\there\nnl\x7f", "\"tab\\x09here\\x0anl\\x7f\""},
                    QuoteCase{"PrintableAsItIs", "C:\\a \"b\"", "\"C:\\a \"b\"\""},
                    QuoteCase{"OverlongSlash", "\xc0\xaf", "\"\\xc0\\xaf\""},
                    QuoteCase{"Surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
                    QuoteCase{"CutSequence", "\xe2\x82", "\"\\xe2\\x82\""},
                    QuoteCase{"FourBytes", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vistrel
