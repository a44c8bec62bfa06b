/*
 * Runs Mapsieve once per table row and compares its exit code, standard output and standard error
 * with the row. The streams are compared whole, so the table also fixes where a message goes: a
 * bad version or an unreadable map file is reported on standard output, while unknown options,
 * missing values and limits out of range go to standard error. The rows that succeed share one
 * listing and, in format 1, one expected report, so a change to that listing or to the report's
 * wording touches several rows at once.
 */
#include "ProgramRunner.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Each row expects this line first, even when the run fails at once. The version number stands
// again in usageText, so the two have to change together.
const std::string banner = "Mapsieve v. 1.1.2.0\n";
// The leading line break leaves a blank line after the banner. The text goes to standard output
// even when the reason for showing it is an error on standard error, and --help ends with exit
// code 1 just as those errors do.
const std::string usageText =
    "\nUsage:\n\tMapsieve-posix32 -m <inputFile> -o <outputFile>\n\tv. 1.1.2.0"
    "\nOptions:\n\t-m <file>\t\toutput file from nm tool.\n\t-o <file>\t\toutput xml file.\n"
    "\t-min \t\tMinimum Section Size must be a 2^n number\n"
    "\t-max \t\tMaximum Section Size must be a 2^n number\n"
    "\t-v \t\t Output format to generate. Valid input 1 only Tasks <task>, 2 Tasks and Groups "
    "<group>\n\t--help\t\t\tShow this help.\n\n";
// The report of the worked-example listing in format 1, which most cases below run on.
const std::string format1Report =
    "Share Sections \ndataSize: 256\ndataAlignment: 256\nbssSize: 0\nbssAlignment: 32\n\n"
    "codeSize: 0\ncodeAlignment: 32\n\n"
    "TaskId: 1\ndataSize: 100\ndataAlignment: 128\nbssSize: 16\nbssAlignment: 32\n\n";
// The run works in a temporary folder, so NM_LISTINGS_DIR has to be a path that still holds from
// there.
const std::string listing = std::string(NM_LISTINGS_DIR) + "/worked-example.nm";

struct CommandLineCase
{
    const char* description;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    // An empty string here is a check too: the run may print no warning.
    std::string err;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

// Each row gets a fresh folder, so relative names such as missing.nm and out.xml refer to that
// folder and no row sees files of another. The checks are EXPECT rather than ASSERT, so a failing
// row shows the differences in exit code and both streams together.
TEST_P(CommandLineTest, PrintsAndEndsAsExpected)
{
    const CommandLineCase& c = GetParam();
    const std::string folder = makeTempFolder();
    const ProgramResult result = runMapsieveProgram(c.arguments, folder);
    // googletest only numbers the rows here, so the description is what tells which one failed.
    EXPECT_EQ(result.exitCode, c.exitCode) << c.description;
    EXPECT_EQ(result.out, c.out) << c.description;
    EXPECT_EQ(result.err, c.err) << c.description;
    // This matters most for the row with -o out.xml behind the word extra: scanning has stopped by
    // then, so the run has to succeed and still leave no file.
    EXPECT_FALSE(fileExists(folder + "/out.xml")) << c.description;
}

// Numbers take C's prefixes: 0x20 is 32 and 010000 is octal for 4096. Text without digits reads as
// 0 and fails the minimum's range; -1 wraps to 18446744073709551615, which the message shows. A
// refused value prints no Setting line. In the last row the minimum 0xFFFFFFFF already lies above
// the maximum 0x80000000, so there is no candidate and even empty sections get alignment 0 and a
// warning, in the order shared data, BSS, code, then data regions, then BSS regions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"no arguments", {}, 1, banner + usageText,
                        "Please specify file produced by nm tool\n"},
        CommandLineCase{"help", {"--help"}, 1, banner + usageText, ""},
        CommandLineCase{"options before help are applied, those after it are not",
                        {"-min", "64", "--help", "-max", "128"}, 1,
                        banner + "Setting min section Size to 64\n" + usageText, ""},
        CommandLineCase{"unknown option", {"-m", listing, "-x", "1"}, 1, banner + usageText,
                        "Unknown option '-x'\n"},
        CommandLineCase{"a lone dash is an unknown option", {"-"}, 1, banner + usageText,
                        "Unknown option '-'\n"},
        CommandLineCase{"invalid version", {"-v", "3"}, 1,
                        banner + "Invalid version 3passed. Valid values are 1 or 2\n", ""},
        CommandLineCase{"scanning stops at a non-option; -o is not seen",
                        {"-m", listing, "extra", "-o", "out.xml"}, 0, banner + format1Report, ""},
        CommandLineCase{"the last version counts", {"-v", "2", "-v", "1", "-m", listing}, 0,
                        banner + "Setting version to 2\nSetting version to 1\n" + format1Report, ""},
        CommandLineCase{"hexadecimal and octal numbers",
                        {"-min", "0x20", "-max", "010000", "-m", listing}, 0,
                        banner + "Setting min section Size to 32\n"
                                 "Setting max section Size to 4096\n" + format1Report, ""},
        CommandLineCase{"a map file named --help", {"-m", "--help"}, 1,
                        banner + "Unable to open file --help\n", ""},
        CommandLineCase{"a missing map file", {"-m", "missing.nm"}, 1,
                        banner + "Unable to open file missing.nm\n", ""},
        CommandLineCase{"an empty map file name", {"-m", ""}, 1, banner + usageText,
                        "Please specify file produced by nm tool\n"},
        CommandLineCase{"a folder as map file", {"-m", "."}, 1, banner + "Unable to read file .\n", ""},
        // A device is refused: /dev/zero would be read for ever.
        CommandLineCase{"a device as map file", {"-m", "/dev/zero"}, 1,
                        banner + "Unable to read file /dev/zero: it is a device, not an nm listing\n", ""},
        CommandLineCase{"the null device as map file", {"-m", "/dev/null"}, 1,
                        banner + "Unable to read file /dev/null: it is a device, not an nm listing\n", ""},
        CommandLineCase{"an option without value", {"-m"}, 1, banner,
                        "Option '-m' needs a value\n"},
        CommandLineCase{"a last option without value", {"-m", listing, "-o"}, 1, banner,
                        "Option '-o' needs a value\n"},
        CommandLineCase{"a minimum of 0", {"-min", "0", "-m", listing}, 1, banner,
                        "Invalid min section size 0. Valid values are 1 to 4294967295\n"},
        CommandLineCase{"a minimum without digits", {"-min", "abc", "-m", listing}, 1, banner,
                        "Invalid min section size 0. Valid values are 1 to 4294967295\n"},
        CommandLineCase{"a negative minimum", {"-min", "-1", "-m", listing}, 1, banner,
                        "Invalid min section size 18446744073709551615. Valid values are 1 to "
                        "4294967295\n"},
        CommandLineCase{"a minimum above 32 bits", {"-min", "0x100000000", "-m", listing}, 1,
                        banner,
                        "Invalid min section size 4294967296. Valid values are 1 to 4294967295\n"},
        CommandLineCase{"a maximum above 2^31", {"-max", "0x80000001", "-m", listing}, 1, banner,
                        "Invalid max section size 2147483649. Valid values are 0 to 2147483648\n"},
        CommandLineCase{"the largest limits are accepted",
                        {"-min", "0xFFFFFFFF", "-max", "0x80000000", "-v", "2", "-m", listing}, 0,
                        banner + "Setting min section Size to 4294967295\n"
                                 "Setting max section Size to 2147483648\nSetting version to 2\n"
                                 "Share Sections \ndataSize: 256\ndataAlignment: 0\nbssSize: 0\n"
                                 "bssAlignment: 0\n\ncodeSize: 0\ncodeAlignment: 0\n\n"
                                 "Region Name: ZQ_DATA_TASK_1\ndataSize: 100\ndataAlignment: 0\n"
                                 "Region Name: ZQ_GROUP_DATA_net\ndataSize: 512\ndataAlignment: 0\n"
                                 "Region Name: ZQ_BSS_TASK_1\ndataSize: 16\ndataAlignment: 0\n",
                        "Warning: section ZQ_DATA_SHARED of 256 bytes fits no alignment below the "
                        "maximum section size 2147483648; its alignment is 0\n"
                        "Warning: section ZQ_BSS_SHARED of 0 bytes fits no alignment below the "
                        "maximum section size 2147483648; its alignment is 0\n"
                        "Warning: section ZQ_CODE_SHARED of 0 bytes fits no alignment below the "
                        "maximum section size 2147483648; its alignment is 0\n"
                        "Warning: section ZQ_DATA_TASK_1 of 100 bytes fits no alignment below the "
                        "maximum section size 2147483648; its alignment is 0\n"
                        "Warning: section ZQ_GROUP_DATA_net of 512 bytes fits no alignment below "
                        "the maximum section size 2147483648; its alignment is 0\n"
                        "Warning: section ZQ_BSS_TASK_1 of 16 bytes fits no alignment below the "
                        "maximum section size 2147483648; its alignment is 0\n"}));

} // namespace
