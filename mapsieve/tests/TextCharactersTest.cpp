/*
 * Checks visibleText against a table that pairs each input with the exact text expected back.
 * Printable ASCII, the backslash included, and well-formed UTF-8 come through unchanged, while
 * control characters and bytes of malformed UTF-8 become \x and two lower-case hex digits.
 */
#include "core/TextCharacters.h"

#include <gtest/gtest.h>

namespace {

struct VisibleCase
{
    const char* description;
    std::string text;
    std::string visible;
};

class VisibleTextTest : public testing::TestWithParam<VisibleCase>
{
};

TEST_P(VisibleTextTest, EscapesWhatWouldDriveATerminal)
{
    const VisibleCase& c = GetParam();
    EXPECT_EQ(visibleText(c.text), c.visible) << c.description;
}

// Literals such as "\x9b" "1m" are split because a hex escape runs on through any hex digits after
// it. The zero-byte case passes its length, 3, since construction from a plain literal would stop
// at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleTextTest,
    testing::Values(
        VisibleCase{"printable ASCII", "_ZQ_DATA_TASK_1 a\\b", "_ZQ_DATA_TASK_1 a\\b"},
        VisibleCase{"C0 controls, tab among them", "a\x01\tb\r", "a\\x01\\x09b\\x0d"},
        VisibleCase{"an ANSI escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        VisibleCase{"DEL", "a\x7f", "a\\x7f"},
        VisibleCase{"UTF-8 of two, three and four bytes", "\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80",
                    "\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80"},
        VisibleCase{"C1 controls in UTF-8 (NEL, CSI)", "\xc2\x85\xc2\x9b", "\\xc2\\x85\\xc2\\x9b"},
        VisibleCase{"a raw C1 byte, no UTF-8", "a\x9b" "1m", "a\\x9b1m"},
        VisibleCase{"a stray continuation byte", "\x80x", "\\x80x"},
        VisibleCase{"an overlong sequence", "\xc0\xaf", "\\xc0\\xaf"},
        VisibleCase{"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        VisibleCase{"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        VisibleCase{"a sequence cut short by the end", "a\xe2\x82", "a\\xe2\\x82"},
        VisibleCase{"a sequence cut short by ASCII", "\xc3" "A", "\\xc3" "A"},
        VisibleCase{"a zero byte", std::string("a\0b", 3), "a\\x00b"}));

} // namespace
