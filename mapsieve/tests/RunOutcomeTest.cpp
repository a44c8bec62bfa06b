/*
 * Runs the whole program once per table row and compares what a user would see: exit code,
 * messages and the files left in the folder. A row gives the files before, the arguments and the
 * kind of file system; one shared test body runs it and checks the outcome. Standard output is
 * searched for a part, while standard error and the remaining files must match in full. Small
 * builder functions produce the expected XML and messages, so a change of wording or layout is
 * made in one place for many rows.
 */
#include "FolderRun.h"

#include <gtest/gtest.h>

namespace {

// This listing is read from its own folder and not copied into the run's folder, so rows that use
// it name no listing among their files.
const std::string workedExample = std::string(NM_LISTINGS_DIR) + "/worked-example.nm";
// Plain text that is no XML, so a row that expects it afterwards fails as soon as the program
// replaces or empties the file.
const std::string earlierLayout = "an earlier layout that a failed run must leave alone\n";
const std::string xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
// The node of a listing without shared sections.
const std::string emptySharedNode =
    "  <node bssAligment=\"32\" bssPadding=\"32\" codeAligment=\"32\" codePadding=\"32\" "
    "dataAligment=\"32\" dataPadding=\"32\"";
// The report when no shared section has bounds: sizes are 0, while alignments stay at 32.
const std::string emptySharedReport =
    "Share Sections \ndataSize: 0\ndataAlignment: 32\nbssSize: 0\nbssAlignment: 32\n\n"
    "codeSize: 0\ncodeAlignment: 32\n\n";

// Builds the expected format 1 file around ready-made region lines. An empty argument means a
// listing without regions.
std::string format1File(const std::string& regions)
{
    // Format 1 adds three order attributes to the node; format 2 uses the shared opening text as
    // it is.
    const std::string node = emptySharedNode + " orderBss=\"0\" orderCode=\"0\" orderData=\"0\"";
    // Without regions the node closes itself; with regions it gets a separate closing tag. The
    // comparison is byte for byte, so blank lines and indentation count too.
    return xmlDeclaration + "<nodeDefinition version=\"1.0\">\n\n"
        + (regions.empty() ? node + "/>\n" : node + ">\n" + regions + "  </node>\n")
        + "\n</nodeDefinition>\n";
}

// Builds the expected format 2 file. The bss section is fixed as empty, so this helper fits only
// rows whose regions all hold data.
std::string format2File(const std::string& dataRegions)
{
    // An empty section is one self-closing tag, not an opening and closing pair.
    const std::string dataSection = dataRegions.empty()
        ? "    <data-section/>\n"
        : "    <data-section>\n" + dataRegions + "    </data-section>\n";
    return xmlDeclaration + "<nodeDefinition version=\"2.0\">\n\n" + emptySharedNode + ">\n"
        + dataSection + "    <bss-section/>\n  </node>\n\n</nodeDefinition>\n";
}

// The warning is expected on standard error with exit code 0: a listing without sections is odd
// but no failure. The file name appears as given on the command line.
std::string noSectionSymbolsIn(const std::string& listing)
{
    return "Warning: no section symbols (such as _ZQ_DATA_SHARED_START) found in " + listing
        + "; every section is reported as empty\n";
}

using Files = std::map<std::string, std::string>;

// One row of the tables: a starting folder, a command line and the outcome. The rows fill it by
// position, so a new or moved field means changing every row.
struct RunCase
{
    const char* description;
    // Maps names to contents. A name ending in "/" stands for a folder, and one ending in "@" for
    // a symbolic link whose content is its target: {"layout.xml@", "real.xml"} is a link
    // layout.xml to real.xml.
    Files filesBefore;
    std::vector<std::string> arguments;
    // Ordinary for most rows; FileSizeLimit and Full make writes fail partway or for want of
    // space.
    OutputFileSystem fileSystem;
    int exitCode;
    std::string outPart;   // a part of standard output
    std::string err;       // the whole of standard error
    // The complete folder after the run, so a leftover temporary file or a changed input fails the
    // row. Inputs must be listed again here.
    Files filesAfter;
};

// GoogleTest finds this function by the argument's type and uses it to print a row; without it a
// failure would show the raw bytes of the structure.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.description;
}

class RunOutcomeTest : public testing::TestWithParam<RunCase>
{
};

TEST_P(RunOutcomeTest, PrintsEndsAndLeavesFilesAsExpected)
{
    const RunCase& c = GetParam();
    const FolderRun run = runMapsieveInFolder(c.arguments, c.filesBefore, c.fileSystem);
    // Some rows need a file system of their own, and mounting one may not be permitted. Such a row
    // is skipped, because nothing about the program was learned.
    if (!run.ran)
        GTEST_SKIP() << "no file system can be mounted here";
    EXPECT_EQ(run.result.exitCode, c.exitCode) << c.description;
    // An empty outPart is found at position 0 in any text, so a row with "" checks nothing on
    // standard output.
    EXPECT_NE(run.result.out.find(c.outPart), std::string::npos)
        << c.description << "\n" << run.result.out;
    // Compared in full, so an empty string here demands that the run gave no warning at all.
    EXPECT_EQ(run.result.err, c.err) << c.description;
    EXPECT_EQ(run.filesAfter, c.filesAfter) << c.description;
}

// The file names are relative because the program runs inside the row's folder, and the messages
// repeat them in that short form.
const std::vector<std::string> format2Run = {"-v", "2", "-m", "listing.nm", "-o", "layout.xml"};

// Literals such as "\x01" "b_START" are split because a hexadecimal escape takes in all hex digits
// that follow, and b is one. A lone END symbol counts from 0, so 100 gives a size of 0x100 = 256
// and no warning, while a lone START does give one. In the long-name row the warning keeps 256
// bytes: 14 for ZQ_GROUP_DATA_ plus 242 letters, then an ellipsis. Refused names still appear in
// the report, since only the XML file cannot hold them.
INSTANTIATE_TEST_SUITE_P(
    Names, RunOutcomeTest,
    testing::Values(
        RunCase{"a control character in a group name: escaped in the report, refused by the "
                "file with the symbol named",
                {{"listing.nm", "100 D _ZQ_GROUP_BSS_a\x01" "b_START\n"
                                "120 D _ZQ_GROUP_BSS_a\x01" "b_END\n"}},
                format2Run, OutputFileSystem::Ordinary, 1,
                "Region Name: ZQ_GROUP_BSS_a\\x01b\ndataSize: 32\n",
                "Unable to write file layout.xml: the symbol _ZQ_GROUP_BSS_a\\x01b_START holds "
                "\\x01, a control character that an XML file cannot hold\n",
                {{"listing.nm", "100 D _ZQ_GROUP_BSS_a\x01" "b_START\n"
                                "120 D _ZQ_GROUP_BSS_a\x01" "b_END\n"}}},
        RunCase{"an ANSI escape in a task id: escaped in warnings too; the earlier file stays",
                {{"listing.nm", "100 D _ZQ_DATA_TASK_7\x1b[2J_START\n"},
                 {"layout.xml", earlierLayout}},
                format2Run, OutputFileSystem::Ordinary, 1,
                "Region Name: ZQ_DATA_TASK_7\\x1b[2J\n",
                "Warning: section ZQ_DATA_TASK_7\\x1b[2J has a START symbol but no END symbol; "
                "its size is not known\n"
                "Unable to write file layout.xml: the symbol _ZQ_DATA_TASK_7\\x1b[2J_START holds "
                "\\x1b, a control character that an XML file cannot hold\n",
                {{"listing.nm", "100 D _ZQ_DATA_TASK_7\x1b[2J_START\n"},
                 {"layout.xml", earlierLayout}}},
        RunCase{"format 1 writes task ids, not names: the same task is written",
                {{"listing.nm", "100 D _ZQ_DATA_TASK_7\x1b[2J_START\n"
                                "120 D _ZQ_DATA_TASK_7\x1b[2J_END\n"}},
                {"-m", "listing.nm", "-o", "layout.xml"}, OutputFileSystem::Ordinary, 0,
                "TaskId: 7\ndataSize: 32\n", "",
                {{"listing.nm", "100 D _ZQ_DATA_TASK_7\x1b[2J_START\n"
                                "120 D _ZQ_DATA_TASK_7\x1b[2J_END\n"},
                 {"layout.xml",
                  format1File("    <region bssAligment=\"32\" bssPadding=\"32\" dataAligment=\"32\" "
                              "dataPadding=\"0\" name=\"7\" orderBss=\"7\" orderData=\"7\" "
                              "taskId=\"7\" type=\"task\"/>\n")}}},
        RunCase{"a byte that is not UTF-8",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_x\xff_START\n"}},
                format2Run, OutputFileSystem::Ordinary, 1, "Region Name: ZQ_GROUP_DATA_x\\xff\n",
                "Warning: section ZQ_GROUP_DATA_x\\xff has a START symbol but no END symbol; its "
                "size is not known\n"
                "Unable to write file layout.xml: the symbol _ZQ_GROUP_DATA_x\\xff_START holds "
                "\\xff, a byte that is not UTF-8 text\n",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_x\xff_START\n"}}},
        RunCase{"a character that is UTF-8 but no XML character",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_\xef\xbf\xbf_END\n"}},
                format2Run, OutputFileSystem::Ordinary, 1, "Region Name: ZQ_GROUP_DATA_\xef\xbf\xbf\n",
                "Unable to write file layout.xml: the symbol _ZQ_GROUP_DATA_\xef\xbf\xbf_END holds "
                "U+FFFF, a character that an XML file cannot hold\n",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_\xef\xbf\xbf_END\n"}}},
        RunCase{"tab and carriage return: escaped in the report, written as references",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_t\tb\rc_END\n"}},
                format2Run, OutputFileSystem::Ordinary, 0,
                "Region Name: ZQ_GROUP_DATA_t\\x09b\\x0dc\ndataSize: 256\n", "",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_t\tb\rc_END\n"},
                 {"layout.xml",
                  format2File("      <region alignment=\"256\" name=\"ZQ_GROUP_DATA_t&#x9;b&#xD;c\" "
                              "padding=\"0\" position=\"0\"/>\n")}}},
        RunCase{"UTF-8 letters print as they are; a C1 control (CSI) is escaped, and written",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_\xc3\xbc\xc2\x9b_END\n"}},
                format2Run, OutputFileSystem::Ordinary, 0,
                "Region Name: ZQ_GROUP_DATA_\xc3\xbc\\xc2\\x9b\n", "",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_\xc3\xbc\xc2\x9b_END\n"},
                 {"layout.xml",
                  format2File("      <region alignment=\"256\" name=\"ZQ_GROUP_DATA_\xc3\xbc\xc2\x9b\" "
                              "padding=\"0\" position=\"0\"/>\n")}}},
        RunCase{"a group name of 100000 bytes: whole in the report, cut short in the warning",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_" + std::string(100000, 'g') + "_START\n"}},
                {"-v", "2", "-m", "listing.nm"}, OutputFileSystem::Ordinary, 0,
                "Region Name: ZQ_GROUP_DATA_" + std::string(100000, 'g') + "\n",
                "Warning: section ZQ_GROUP_DATA_" + std::string(242, 'g')
                    + "\xe2\x80\xa6 has a START symbol but no END symbol; its size is not known\n",
                {{"listing.nm", "100 D _ZQ_GROUP_DATA_" + std::string(100000, 'g') + "_START\n"}}},
        RunCase{"a control character in the map file name",
                {}, {"-m", "no\x1b[2J.nm"}, OutputFileSystem::Ordinary, 1,
                "Unable to open file no\\x1b[2J.nm\n", "", {}},
        RunCase{"a control character in an unknown option",
                {}, {"-\x1b[2J"}, OutputFileSystem::Ordinary, 1, "Usage:",
                "Unknown option '-\\x1b[2J'\n", {}},
        RunCase{"a control character in the output file name",
                {}, {"-m", workedExample, "-o", "no\x01such/layout.xml"}, OutputFileSystem::Ordinary, 1,
                "Mapsieve writing out linker instructions file: no\\x01such/layout.xml\n",
                "Unable to write file no\\x01such/layout.xml: No such file or directory\n", {}}));

// In the first two rows outPart joins the empty shared report directly to the line about writing,
// which proves that no task or region is printed between them. The last row's symbol has the _ZQ_
// prefix but a kind that is not known, so it counts as no section symbol. That row has no -o, and
// therefore no layout.xml is expected.
INSTANTIATE_TEST_SUITE_P(
    NoSectionSymbols, RunOutcomeTest,
    testing::Values(
        RunCase{"an empty listing", {{"listing.nm", ""}},
                {"-m", "listing.nm", "-o", "layout.xml"}, OutputFileSystem::Ordinary, 0,
                emptySharedReport + "Mapsieve writing out", noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", ""}, {"layout.xml", format1File("")}}},
        RunCase{"the listing of some other object",
                {{"listing.nm", "0000000000000000 T main\n                 U printf\n"}},
                format2Run, OutputFileSystem::Ordinary, 0,
                emptySharedReport + "Mapsieve writing out", noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", "0000000000000000 T main\n                 U printf\n"},
                 {"layout.xml", format2File("")}}},
        RunCase{"_ZQ_ symbols of no section kind", {{"listing.nm", "100 D _ZQ_STACK_TASK_1_START\n"}},
                {"-m", "listing.nm"}, OutputFileSystem::Ordinary, 0, emptySharedReport,
                noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", "100 D _ZQ_STACK_TASK_1_START\n"}}}));

// A section whose END symbol lies below its START symbol has no size: the listing is
// refused, every such section named, before any file is written.
std::string endBelowStart(const std::string& section, const std::string& end,
                          const std::string& start)
{
    // Callers pass the section without its leading underscore and the addresses as text, with 0x
    // and no leading zeros: the listing's 00000000000000f0 is told as 0xf0.
    return "Error: section " + section + " has its END symbol at " + end
        + ", below its START symbol at " + start + "; the listing is refused\n";
}

// 0xf0 - 0x100 is -16; in unsigned 32-bit arithmetic it would wrap to 4294967280, a size that
// looks valid. That is why the bounds must be compared before they are subtracted.
const std::string taskDataBackwards =
    "0000000000000100 D _ZQ_DATA_TASK_1_START\n00000000000000f0 D _ZQ_DATA_TASK_1_END\n";
const std::string taskBssBackwards = "200 B _ZQ_BSS_TASK_3_START\n100 B _ZQ_BSS_TASK_3_END\n";
// Taken as signed 32-bit numbers, 0xffffff00 is -256 and lies below 0x10, so only an unsigned
// comparison finds the code section backwards. The group's data bounds are in order, 0x100 to
// 0x200, and must not be named although its bss bounds are refused.
const std::string sharedCodeAndGroupBackwards =
    "ffffff00 T _ZQ_CODE_SHARED_START\n10 T _ZQ_CODE_SHARED_END\n"
    "80 B _ZQ_GROUP_BSS_net_START\n40 B _ZQ_GROUP_BSS_net_END\n"
    "100 D _ZQ_GROUP_DATA_net_START\n200 D _ZQ_GROUP_DATA_net_END\n";

// Each row expects the folder unchanged and exit code 1. The two errors of the last row come in a
// fixed order, shared code before the group, because standard error is compared as a whole. That
// row also has no -o, so the refusal does not depend on a file being asked for.
INSTANTIATE_TEST_SUITE_P(
    SectionBounds, RunOutcomeTest,
    testing::Values(
        RunCase{"a task's data END 16 bytes below its START: refused, no file written",
                {{"listing.nm", taskDataBackwards}}, format2Run, OutputFileSystem::Ordinary, 1,
                "Setting version to 2\n", endBelowStart("ZQ_DATA_TASK_1", "0xf0", "0x100"),
                {{"listing.nm", taskDataBackwards}}},
        RunCase{"a task's bss END below its START in format 1: refused, the earlier file stays",
                {{"listing.nm", taskBssBackwards}, {"layout.xml", earlierLayout}},
                {"-m", "listing.nm", "-o", "layout.xml"}, OutputFileSystem::Ordinary, 1,
                "Mapsieve v. ", endBelowStart("ZQ_BSS_TASK_3", "0x100", "0x200"),
                {{"listing.nm", taskBssBackwards}, {"layout.xml", earlierLayout}}},
        RunCase{"shared code and a group's bss backwards: both named, without an output file too",
                {{"listing.nm", sharedCodeAndGroupBackwards}}, {"-v", "2", "-m", "listing.nm"},
                OutputFileSystem::Ordinary, 1, "Setting version to 2\n",
                endBelowStart("ZQ_CODE_SHARED", "0x10", "0xffffff00")
                    + endBelowStart("ZQ_GROUP_BSS_net", "0x40", "0x80"),
                {{"listing.nm", sharedCodeAndGroupBackwards}}}));

// There is no -v here, so these runs use format 1.
const std::vector<std::string> workedExampleRun = {"-m", workedExample, "-o", "layout.xml"};
// The words after the colon are the system's text for the error EFBIG, which a write past the size
// limit returns once the signal is not fatal.
const std::string reportCutShort =
    "Unable to write the report to standard output: File too large\n";

// In these rows a failed write must leave the folder as it was: no partial or temporary file, and
// an earlier layout.xml untouched. Under the size limit, the layout error comes first and the
// report error second. On a full disk only the layout error is expected, so the captured report
// has to lie outside that disk. The rows with a cut report mostly leave outPart empty, because how
// much of it got through depends on the limit.
INSTANTIATE_TEST_SUITE_P(
    FailedWrites, RunOutcomeTest,
    testing::Values(
        RunCase{"the output folder does not exist", {},
                {"-m", workedExample, "-o", "missing-folder/layout.xml"}, OutputFileSystem::Ordinary,
                1, "Mapsieve writing out linker instructions file: missing-folder/layout.xml\n",
                "Unable to write file missing-folder/layout.xml: No such file or directory\n", {}},
        RunCase{"the output name is a folder", {{"layout.xml/", ""}}, workedExampleRun,
                OutputFileSystem::Ordinary, 1, "",
                "Unable to write file layout.xml: Is a directory\n", {{"layout.xml/", ""}}},
        // Past the limit the kernel would end the run halfway with SIGXFSZ; the
        // program's captured standard output is cut short at the limit too, and the
        // report that did not fit is told of.
        RunCase{"past the file-size limit", {}, workedExampleRun, OutputFileSystem::FileSizeLimit,
                1, "", "Unable to write file layout.xml: File too large\n" + reportCutShort, {}},
        RunCase{"past the file-size limit, with an earlier file", {{"layout.xml", earlierLayout}},
                workedExampleRun, OutputFileSystem::FileSizeLimit, 1, "",
                "Unable to write file layout.xml: File too large\n" + reportCutShort,
                {{"layout.xml", earlierLayout}}},
        RunCase{"the report alone past the file-size limit", {}, {"-m", workedExample},
                OutputFileSystem::FileSizeLimit, 1, "Mapsieve v. ", reportCutShort, {}},
        RunCase{"on a full disk", {}, workedExampleRun, OutputFileSystem::Full, 1,
                "Mapsieve writing out linker instructions file: layout.xml\n",
                "Unable to write file layout.xml: No space left on device\n", {}},
        RunCase{"on a full disk, with an earlier file", {{"layout.xml", earlierLayout}},
                workedExampleRun, OutputFileSystem::Full, 1,
                "Mapsieve writing out linker instructions file: layout.xml\n",
                "Unable to write file layout.xml: No space left on device\n",
                {{"layout.xml", earlierLayout}}}));

// Links and devices as the output: a link keeps naming the file it named, and a
// device, which cannot be replaced, is written into. Links in a loop name no file.
const std::vector<std::string> emptyListingRun = {"-m", "listing.nm", "-o", "layout.xml"};

// Messages name the path from the command line even when the trouble lies at the link's target:
// with layout.xml leading to folder, the text still says layout.xml. In the chain row the program
// has to follow layout.xml to middle.xml to real.xml and replace only the last; replacing the
// first would turn a link into a plain file, and the comparison of files would show it. /dev/full
// accepts being opened but fails writes with "No space left on device", so this row checks that a
// late error is not lost.
INSTANTIATE_TEST_SUITE_P(
    OutputTargets, RunOutcomeTest,
    testing::Values(
        RunCase{"a link to a file: the file is replaced, the link stays",
                {{"listing.nm", ""}, {"real.xml", earlierLayout}, {"layout.xml@", "real.xml"}},
                emptyListingRun, OutputFileSystem::Ordinary, 0, "",
                noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", ""}, {"real.xml", format1File("")}, {"layout.xml@", "real.xml"}}},
        RunCase{"a link to /dev/null: written into, the link stays",
                {{"listing.nm", ""}, {"layout.xml@", "/dev/null"}}, emptyListingRun,
                OutputFileSystem::Ordinary, 0, "", noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", ""}, {"layout.xml@", "/dev/null"}}},
        RunCase{"a link to /dev/full: the device's failure is told",
                {{"listing.nm", ""}, {"layout.xml@", "/dev/full"}}, emptyListingRun,
                OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm")
                    + "Unable to write file layout.xml: No space left on device\n",
                {{"listing.nm", ""}, {"layout.xml@", "/dev/full"}}},
        RunCase{"a chain of links: the file at its end is replaced, the links stay",
                {{"listing.nm", ""}, {"real.xml", earlierLayout}, {"layout.xml@", "middle.xml"},
                 {"middle.xml@", "real.xml"}},
                emptyListingRun, OutputFileSystem::Ordinary, 0, "", noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", ""}, {"real.xml", format1File("")}, {"layout.xml@", "middle.xml"},
                 {"middle.xml@", "real.xml"}}},
        RunCase{"a link that names no file yet: the file is made, the link stays",
                {{"listing.nm", ""}, {"layout.xml@", "new.xml"}}, emptyListingRun,
                OutputFileSystem::Ordinary, 0, "", noSectionSymbolsIn("listing.nm"),
                {{"listing.nm", ""}, {"new.xml", format1File("")}, {"layout.xml@", "new.xml"}}},
        RunCase{"links in a loop: refused, the links stay",
                {{"listing.nm", ""}, {"layout.xml@", "other.xml"}, {"other.xml@", "layout.xml"}},
                emptyListingRun, OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm")
                    + "Unable to write file layout.xml: Too many levels of symbolic links\n",
                {{"listing.nm", ""}, {"layout.xml@", "other.xml"}, {"other.xml@", "layout.xml"}}},
        RunCase{"a link to itself: refused, the link stays",
                {{"listing.nm", ""}, {"layout.xml@", "layout.xml"}}, emptyListingRun,
                OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm")
                    + "Unable to write file layout.xml: Too many levels of symbolic links\n",
                {{"listing.nm", ""}, {"layout.xml@", "layout.xml"}}},
        RunCase{"a folder that is a link in a loop",
                {{"listing.nm", ""}, {"loop@", "loop"}},
                {"-m", "listing.nm", "-o", "loop/layout.xml"}, OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm")
                    + "Unable to write file loop/layout.xml: Too many levels of symbolic links\n",
                {{"listing.nm", ""}, {"loop@", "loop"}}},
        RunCase{"a link to a folder: refused as the folder",
                {{"listing.nm", ""}, {"folder/", ""}, {"layout.xml@", "folder"}}, emptyListingRun,
                OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm") + "Unable to write file layout.xml: Is a directory\n",
                {{"listing.nm", ""}, {"folder/", ""}, {"layout.xml@", "folder"}}},
        RunCase{"a file in place of the folder",
                {{"listing.nm", ""}, {"plain", ""}},
                {"-m", "listing.nm", "-o", "plain/layout.xml"}, OutputFileSystem::Ordinary, 1, "",
                noSectionSymbolsIn("listing.nm")
                    + "Unable to write file plain/layout.xml: Not a directory\n",
                {{"listing.nm", ""}, {"plain", ""}}}));

} // namespace
