/*
 * Checks how listing text in the form nm prints becomes a map from symbol name to 32-bit value.
 * Most tests put a listing into a temporary folder, parse it with a new parser and compare the
 * whole map, so a symbol too many fails like one too few. The tests for unreadable input also
 * capture std::cout, because the message goes there while the result is false.
 */
#include "core/NMFileParser.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>

namespace {

using SymbolTable = std::map<std::string, uint32_t>;

struct ListingCase
{
    const char* description;
    std::string listing;
    SymbolTable symbols;
};

class NMFileParserListingTest : public testing::TestWithParam<ListingCase>
{
};

TEST_P(NMFileParserListingTest, KeepsSectionSymbols)
{
    const ListingCase& c = GetParam();
    const std::string fileName = makeTempFolder() + "/listing.nm";
    writeFile(fileName, c.listing);
    NMFileParser parser;
    // A failed parse ends the test here, since comparing symbols after it would only add a second,
    // misleading failure.
    ASSERT_TRUE(parser.parse(fileName)) << c.description;
    EXPECT_EQ(parser.symbols(), c.symbols) << c.description;
}

// Values are read as hexadecimal: 100 becomes 0x100, which is 256. In the row for wide values,
// 123456789abcdef0 loses its upper half and leaves 0x9abcdef0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NMFileParserListingTest,
    testing::Values(
        ListingCase{"task bounds",
                    "100 D _ZQ_DATA_TASK_12_START\n164 D _ZQ_DATA_TASK_12_END\n",
                    {{"_ZQ_DATA_TASK_12_START", 0x100}, {"_ZQ_DATA_TASK_12_END", 0x164}}},
        ListingCase{"64-bit nm columns", "0000000000000164 D _ZQ_A\n", {{"_ZQ_A", 0x164}}},
        ListingCase{"undefined symbols and empty lines are skipped",
                    "                 U printf\n\n                 U _ZQ_U\n100 D _ZQ_A\n",
                    {{"_ZQ_A", 0x100}}},
        ListingCase{"other symbols are not kept", "100 T main\nmain.o:\n200 D _ZQ_A\n",
                    {{"_ZQ_A", 0x200}}},
        ListingCase{"the later of two equal names counts", "100 D _ZQ_A\n200 D _ZQ_A\n",
                    {{"_ZQ_A", 0x200}}},
        ListingCase{"values of 2^31 and above are kept whole",
                    "80000000 D _ZQ_A\nffffffff D _ZQ_B\n",
                    {{"_ZQ_A", 0x80000000u}, {"_ZQ_B", 0xFFFFFFFFu}}},
        ListingCase{"wider values keep their low 32 bits", "123456789abcdef0 D _ZQ_A\n",
                    {{"_ZQ_A", 0x9abcdef0u}}},
        ListingCase{"0x prefix and upper case digits", "0x1F D _ZQ_A\n0XaB D _ZQ_B\n",
                    {{"_ZQ_A", 0x1F}, {"_ZQ_B", 0xAB}}},
        ListingCase{"reading stops at the first non-digit", "12g4 D _ZQ_A\nzz D _ZQ_B\n",
                    {{"_ZQ_A", 0x12}, {"_ZQ_B", 0}}},
        ListingCase{"a line without blanks is its own name, value 0", "_ZQ_A\n", {{"_ZQ_A", 0}}},
        ListingCase{"the name follows the last blank", "100 D x _ZQ_A\n", {{"_ZQ_A", 0x100}}},
        ListingCase{"a tab is ordinary text", "100\tD\t_ZQ_A\n100 D _ZQ_B\tC\n",
                    {{"_ZQ_B\tC", 0x100}}},
        ListingCase{"carriage returns before line feeds are dropped",
                    "100 D _ZQ_A\r\n200 D _ZQ_B\r\n", {{"_ZQ_A", 0x100}, {"_ZQ_B", 0x200}}},
        ListingCase{"the last line needs no line feed", "100 D _ZQ_A\n200 D _ZQ_B",
                    {{"_ZQ_A", 0x100}, {"_ZQ_B", 0x200}}},
        ListingCase{"an empty file", "", {}}));

TEST(NMFileParserTest, ReadsLinesAcrossReadChunks)
{
    // The 20000 lines come to more than 600000 bytes, so a reader that takes the file in smaller
    // pieces must join lines cut at the edges.
    std::ostringstream listing;
    SymbolTable expected;
    for (uint32_t i = 0; i < 20000; ++i) {
        const std::string name = "_ZQ_DATA_TASK_" + std::to_string(i) + "_START";
        // Only the value is hexadecimal; the name was built in decimal. For i = 255 the line is
        // "ff D _ZQ_DATA_TASK_255_START".
        listing << std::hex << i << " D " << name << "\n";
        expected[name] = i;
    }
    const std::string fileName = makeTempFolder() + "/listing.nm";
    writeFile(fileName, listing.str());
    NMFileParser parser;
    ASSERT_TRUE(parser.parse(fileName));
    EXPECT_EQ(parser.symbols(), expected);
}

// Redirects std::cout for its own lifetime. Output written straight to file descriptor 1 is not
// caught.
class StdoutCapture
{
public:
    // The captured member must stay declared before saved: members are built in that order, and
    // this initializer needs its buffer.
    StdoutCapture() : saved(std::cout.rdbuf(captured.rdbuf())) {}
    // Restores the old buffer before captured is destroyed, otherwise std::cout would keep
    // pointing at freed memory.
    ~StdoutCapture() { std::cout.rdbuf(saved); }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* saved;
};

TEST(NMFileParserTest, ReportsAFileThatCannotBeOpened)
{
    const std::string fileName = makeTempFolder() + "/missing.nm";
    StdoutCapture output;
    NMFileParser parser;
    EXPECT_FALSE(parser.parse(fileName));
    EXPECT_EQ(output.text(), "Unable to open file " + fileName + "\n");
}

TEST(NMFileParserTest, ReportsAFileThatCannotBeRead)
{
    const std::string folder = makeTempFolder();
    StdoutCapture output;
    NMFileParser parser;
    // A folder can be opened for reading but not read, which leads to the second message instead
    // of the first.
    EXPECT_FALSE(parser.parse(folder));
    EXPECT_EQ(output.text(), "Unable to read file " + folder + "\n");
}

// A listing that nm writes into a pipe is read to its end.
TEST(NMFileParserTest, ReadsAPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string listing = "00000100 D _ZQ_DATA_SHARED_START\n00000200 D _ZQ_DATA_SHARED_END\n";
    // The listing is far smaller than a pipe's buffer, so this write finishes although nobody
    // reads yet.
    ASSERT_EQ(::write(ends[1], listing.data(), listing.size()), static_cast<ssize_t>(listing.size()));
    ::close(ends[1]);
    // The write end is closed by now. While it stayed open, a reader would wait for more data and
    // never see the end.
    NMFileParser parser;
    // The path leads back to the pipe's read end, so that descriptor must stay open until parse
    // returns.
    EXPECT_TRUE(parser.parse("/dev/fd/" + std::to_string(ends[0])));
    ::close(ends[0]);
    EXPECT_EQ(parser.symbols(),
              (SymbolTable{{"_ZQ_DATA_SHARED_END", 0x200}, {"_ZQ_DATA_SHARED_START", 0x100}}));
}

} // namespace
