/*
 * Runs Mapsieve on stored and freshly written nm listings and compares the linker-instruction
 * file, and in places the report and warnings, with the expected text. Format 1 lays out the
 * shared sections and one region per task; format 2 replaces the task regions with separate lists
 * of data and BSS regions that also hold the groups. Most full-file tests go through
 * runToLayoutFile, which demands a run without warnings; tests that expect warnings or several
 * runs in one folder call runMapsieveProgram themselves. The files are matched byte for byte,
 * including indentation, attribute order and the spelling of attribute names.
 */
#include "ProgramRunner.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>

namespace {

const std::string banner = "Mapsieve v. 1.1.2.0\n";
const std::string xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";

// Callers run in a temporary folder, so the path has to hold from there as well as from the test's
// own folder.
std::string listing(const std::string& name)
{
    return std::string(NM_LISTINGS_DIR) + "/" + name + ".nm";
}

// Names come in the order readdir gives them, which is not sorted, so comparing the result with a
// list is reliable only for a single name.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = readdir(dir)) {
        // Copied at once, because the next readdir call may overwrite the entry.
        const std::string name = entry->d_name;
        // Only these two entries are skipped; other names that begin with a dot are kept, so a
        // hidden leftover of a run would show up.
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// The standard output of a run that writes layout.xml without errors, and the file.
struct LayoutRun
{
    std::string out;
    std::string file;
};

// Takes the arguments by value so that it can add the output option to its own copy. Option
// scanning stops at the first word that is no option, so the arguments passed in must be complete
// options with their values, or -o would not be seen.
LayoutRun runToLayoutFile(std::vector<std::string> arguments)
{
    const std::string folder = makeTempFolder();
    arguments.insert(arguments.end(), {"-o", "layout.xml"});
    const ProgramResult result = runMapsieveProgram(arguments, folder);
    EXPECT_EQ(result.exitCode, 0);
    // A listing used through this function must therefore have an END symbol for each section it
    // lays out and sizes that fit an alignment.
    EXPECT_EQ(result.err, "");
    return {result.out, readFile(folder + "/layout.xml")};
}

// Follows one listing to both outputs. Task 1 has 100 data bytes, which give alignment 128 and
// padding 28, and 16 BSS bytes, which give 32 and 16. The empty shared BSS and code sections still
// get the minimum 32, all of it padding. The listing's group net appears in neither the report nor
// the file, as format 1 has tasks only.
TEST(LayoutRunTest, WorkedExampleInFormat1)
{
    const LayoutRun run = runToLayoutFile({"-m", listing("worked-example")});
    EXPECT_EQ(run.out,
              banner
                  + "Share Sections \ndataSize: 256\ndataAlignment: 256\nbssSize: 0\n"
                    "bssAlignment: 32\n\ncodeSize: 0\ncodeAlignment: 32\n\n"
                    "TaskId: 1\ndataSize: 100\ndataAlignment: 128\nbssSize: 16\nbssAlignment: 32\n\n"
                    "Mapsieve writing out linker instructions file: layout.xml\n");
    EXPECT_EQ(run.file,
              xmlDeclaration
                  + "<nodeDefinition version=\"1.0\">\n\n"
                    "  <node bssAligment=\"32\" bssPadding=\"32\" codeAligment=\"32\" "
                    "codePadding=\"32\" dataAligment=\"256\" dataPadding=\"0\" orderBss=\"0\" "
                    "orderCode=\"0\" orderData=\"0\">\n"
                    "    <region bssAligment=\"32\" bssPadding=\"16\" dataAligment=\"128\" "
                    "dataPadding=\"28\" name=\"1\" orderBss=\"1\" orderData=\"1\" taskId=\"1\" "
                    "type=\"task\"/>\n"
                    "  </node>\n\n"
                    "</nodeDefinition>\n");
}

// The same listing as in format 1, now with the group: its 512 bytes are a power of two, so the
// padding is 0. Positions count from 0 separately in the data and the BSS list, and the node
// carries no order attributes.
TEST(LayoutRunTest, WorkedExampleInFormat2)
{
    const LayoutRun run = runToLayoutFile({"-v", "2", "-m", listing("worked-example")});
    EXPECT_EQ(run.out,
              banner
                  + "Setting version to 2\n"
                    "Share Sections \ndataSize: 256\ndataAlignment: 256\nbssSize: 0\n"
                    "bssAlignment: 32\n\ncodeSize: 0\ncodeAlignment: 32\n\n"
                    "Region Name: ZQ_DATA_TASK_1\ndataSize: 100\ndataAlignment: 128\n"
                    "Region Name: ZQ_GROUP_DATA_net\ndataSize: 512\ndataAlignment: 512\n"
                    "Region Name: ZQ_BSS_TASK_1\ndataSize: 16\ndataAlignment: 32\n"
                    "Mapsieve writing out linker instructions file: layout.xml\n");
    EXPECT_EQ(run.file,
              xmlDeclaration
                  + "<nodeDefinition version=\"2.0\">\n\n"
                    "  <node bssAligment=\"32\" bssPadding=\"32\" codeAligment=\"32\" "
                    "codePadding=\"32\" dataAligment=\"256\" dataPadding=\"0\">\n"
                    "    <data-section>\n"
                    "      <region alignment=\"128\" name=\"ZQ_DATA_TASK_1\" padding=\"28\" "
                    "position=\"0\"/>\n"
                    "      <region alignment=\"512\" name=\"ZQ_GROUP_DATA_net\" padding=\"0\" "
                    "position=\"1\"/>\n"
                    "    </data-section>\n"
                    "    <bss-section>\n"
                    "      <region alignment=\"32\" name=\"ZQ_BSS_TASK_1\" padding=\"16\" "
                    "position=\"0\"/>\n"
                    "    </bss-section>\n"
                    "  </node>\n\n"
                    "</nodeDefinition>\n");
}

// Tasks are sorted by number, so 10 comes after 3, and the order attributes repeat the task number
// rather than the place in the file: task 10 is the fourth region but has order 10. A task with
// only one kind of section gets size 0 for the other, hence 32 and 32 for the BSS of task 1. Task
// 3 has a BSS section only, and its region is expected with an empty name.
TEST(LayoutRunTest, EverySectionKindInFormat1)
{
    const LayoutRun run = runToLayoutFile({"-m", listing("layout-mix")});
    EXPECT_EQ(run.file,
              xmlDeclaration
                  + "<nodeDefinition version=\"1.0\">\n\n"
                    "  <node bssAligment=\"64\" bssPadding=\"31\" codeAligment=\"32\" "
                    "codePadding=\"0\" dataAligment=\"64\" dataPadding=\"24\" orderBss=\"0\" "
                    "orderCode=\"0\" orderData=\"0\">\n"
                    "    <region bssAligment=\"32\" bssPadding=\"32\" dataAligment=\"32\" "
                    "dataPadding=\"31\" name=\"1\" orderBss=\"1\" orderData=\"1\" taskId=\"1\" "
                    "type=\"task\"/>\n"
                    "    <region bssAligment=\"256\" bssPadding=\"56\" dataAligment=\"64\" "
                    "dataPadding=\"0\" name=\"2\" orderBss=\"2\" orderData=\"2\" taskId=\"2\" "
                    "type=\"task\"/>\n"
                    "    <region bssAligment=\"32\" bssPadding=\"16\" dataAligment=\"32\" "
                    "dataPadding=\"32\" name=\"\" orderBss=\"3\" orderData=\"3\" taskId=\"3\" "
                    "type=\"task\"/>\n"
                    "    <region bssAligment=\"32\" bssPadding=\"32\" dataAligment=\"64\" "
                    "dataPadding=\"31\" name=\"10\" orderBss=\"10\" orderData=\"10\" taskId=\"10\" "
                    "type=\"task\"/>\n"
                    "  </node>\n\n"
                    "</nodeDefinition>\n");
}

// Here regions are sorted by name as text, so ZQ_DATA_TASK_10 comes before ZQ_DATA_TASK_2, unlike
// the numeric order of format 1. A section that the listing lacks gets no region at all: task 3
// shows up only under BSS. The present but empty ZQ_GROUP_DATA_net_io is listed, with alignment 32
// and padding 32.
TEST(LayoutRunTest, EverySectionKindInFormat2)
{
    const LayoutRun run = runToLayoutFile({"-v", "2", "-m", listing("layout-mix")});
    EXPECT_EQ(run.file,
              xmlDeclaration
                  + "<nodeDefinition version=\"2.0\">\n\n"
                    "  <node bssAligment=\"64\" bssPadding=\"31\" codeAligment=\"32\" "
                    "codePadding=\"0\" dataAligment=\"64\" dataPadding=\"24\">\n"
                    "    <data-section>\n"
                    "      <region alignment=\"32\" name=\"ZQ_DATA_TASK_1\" padding=\"31\" "
                    "position=\"0\"/>\n"
                    "      <region alignment=\"64\" name=\"ZQ_DATA_TASK_10\" padding=\"31\" "
                    "position=\"1\"/>\n"
                    "      <region alignment=\"64\" name=\"ZQ_DATA_TASK_2\" padding=\"0\" "
                    "position=\"2\"/>\n"
                    "      <region alignment=\"128\" name=\"ZQ_GROUP_DATA_net\" padding=\"63\" "
                    "position=\"3\"/>\n"
                    "      <region alignment=\"32\" name=\"ZQ_GROUP_DATA_net_io\" padding=\"32\" "
                    "position=\"4\"/>\n"
                    "    </data-section>\n"
                    "    <bss-section>\n"
                    "      <region alignment=\"256\" name=\"ZQ_BSS_TASK_2\" padding=\"56\" "
                    "position=\"0\"/>\n"
                    "      <region alignment=\"32\" name=\"ZQ_BSS_TASK_3\" padding=\"16\" "
                    "position=\"1\"/>\n"
                    "      <region alignment=\"128\" name=\"ZQ_GROUP_BSS_net\" padding=\"28\" "
                    "position=\"2\"/>\n"
                    "    </bss-section>\n"
                    "  </node>\n\n"
                    "</nodeDefinition>\n");
}

// A listing with an ordinary symbol but no section symbols is valid input. The shared sections are
// still written, each with size 0 and so alignment 32 and padding 32.
TEST(LayoutRunTest, EmptyListingGivesNodeWithoutRegions)
{
    const std::string folder = makeTempFolder();
    writeFile(folder + "/empty.nm", "0000000000000020 T main\n");
    ASSERT_EQ(runMapsieveProgram({"-m", "empty.nm", "-o", "one.xml"}, folder).exitCode, 0);
    ASSERT_EQ(runMapsieveProgram({"-v", "2", "-m", "empty.nm", "-o", "two.xml"}, folder).exitCode, 0);
    // Left open at the end because the formats go on differently: format 1 adds order attributes
    // and closes the element at once, format 2 keeps its two empty lists as children.
    const std::string node = "  <node bssAligment=\"32\" bssPadding=\"32\" codeAligment=\"32\" "
                             "codePadding=\"32\" dataAligment=\"32\" dataPadding=\"32\"";
    EXPECT_EQ(readFile(folder + "/one.xml"),
              xmlDeclaration + "<nodeDefinition version=\"1.0\">\n\n" + node
                  + " orderBss=\"0\" orderCode=\"0\" orderData=\"0\"/>\n\n</nodeDefinition>\n");
    EXPECT_EQ(readFile(folder + "/two.xml"),
              xmlDeclaration + "<nodeDefinition version=\"2.0\">\n\n" + node
                  + ">\n    <data-section/>\n    <bss-section/>\n  </node>\n\n</nodeDefinition>\n");
}

// The characters &, < and the double quote would break the attribute value if written as they are.
// The addresses are hexadecimal, so 120 - 100 is 32 bytes, which fits the minimum exactly and
// leaves padding 0. The leading underscore of the symbol is not part of the region's name.
TEST(LayoutRunTest, NamesAreEscapedInTheFile)
{
    const std::string folder = makeTempFolder();
    writeFile(folder + "/odd.nm", "100 D _ZQ_GROUP_BSS_a&<\"b_START\n120 D _ZQ_GROUP_BSS_a&<\"b_END\n");
    ASSERT_EQ(runMapsieveProgram({"-v", "2", "-m", "odd.nm", "-o", "layout.xml"}, folder).exitCode, 0);
    EXPECT_NE(readFile(folder + "/layout.xml")
                  .find("<region alignment=\"32\" name=\"ZQ_GROUP_BSS_a&amp;&lt;&quot;b\" "
                        "padding=\"0\" position=\"0\"/>"),
              std::string::npos);
}

// With minimum 64 and an exclusive maximum of 128, the only candidate is 64. One byte therefore
// gets 64, while 65 bytes, which get 128 under the default limits, get 0 and a warning. No -o is
// given, so the report and the warnings are all this run produces.
TEST(LayoutRunTest, MinimumAndMaximumReachTheSearch)
{
    const std::string folder = makeTempFolder();
    const ProgramResult result = runMapsieveProgram(
        {"-v", "2", "-min", "64", "-max", "128", "-m", listing("layout-mix")}, folder);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Region Name: ZQ_DATA_TASK_1\ndataSize: 1\ndataAlignment: 64\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("Region Name: ZQ_GROUP_DATA_net\ndataSize: 65\ndataAlignment: 0\n"),
              std::string::npos);
    EXPECT_EQ(result.err,
              "Warning: section ZQ_GROUP_DATA_net of 65 bytes fits no alignment below the maximum "
              "section size 128; its alignment is 0\n"
              "Warning: section ZQ_BSS_TASK_2 of 200 bytes fits no alignment below the maximum "
              "section size 128; its alignment is 0\n"
              "Warning: section ZQ_GROUP_BSS_net of 100 bytes fits no alignment below the maximum "
              "section size 128; its alignment is 0\n");
}

// Warnings do not fail a run: the exit code stays 0 and the file is written.
TEST(LayoutRunTest, WarnsOfMissingEndAndOversizedSections)
{
    const std::string folder = makeTempFolder();
    const std::string startWithoutEnd =
        "Warning: section ZQ_BSS_TASK_5 has a START symbol but no END symbol; its size is not known\n";
    const ProgramResult format2 =
        runMapsieveProgram({"-v", "2", "-m", listing("incomplete"), "-o", "layout.xml"}, folder);
    EXPECT_EQ(format2.exitCode, 0);
    // A section without END gets just the warning about the missing symbol, not a second one about
    // its alignment of 0. The group has 2^30 + 1 bytes, one more than the largest candidate below
    // the default maximum of 2^31.
    EXPECT_EQ(format2.err,
              startWithoutEnd
                  + "Warning: section ZQ_GROUP_BSS_big of 1073741825 bytes fits no alignment below "
                    "the maximum section size 2147483648; its alignment is 0\n");
    // With the end taken as 0, the size wraps to 0 - start, and the padding 0 - size leads back to
    // the start address, here 8.
    EXPECT_NE(readFile(folder + "/layout.xml")
                  .find("<region alignment=\"0\" name=\"ZQ_BSS_TASK_5\" padding=\"8\" position=\"0\"/>"),
              std::string::npos);

    const ProgramResult format1 = runMapsieveProgram({"-m", listing("incomplete")}, folder);
    EXPECT_EQ(format1.exitCode, 0);
    // Format 1 does not lay out groups, so the oversized one draws no warning.
    EXPECT_EQ(format1.err, startWithoutEnd);
}

// Starts with an unrelated file under the output name, then runs twice with the same arguments.
// The first run has to replace that text, and the second has to reproduce the first one's bytes,
// so nothing that varies from run to run may enter the file.
TEST(LayoutRunTest, RunningAgainReplacesTheFileWithIdenticalBytes)
{
    const std::string folder = makeTempFolder();
    const std::vector<std::string> arguments = {"-v", "2", "-m", listing("worked-example"), "-o",
                                                "layout.xml"};
    writeFile(folder + "/layout.xml", "an older and much longer file that gets replaced\n");
    ASSERT_EQ(runMapsieveProgram(arguments, folder).exitCode, 0);
    // Read before the second run, which replaces the file.
    const std::string first = readFile(folder + "/layout.xml");
    ASSERT_EQ(runMapsieveProgram(arguments, folder).exitCode, 0);
    EXPECT_EQ(readFile(folder + "/layout.xml"), first);
    // rfind with position 0 can match only at the very start, so this checks that nothing of the
    // older text stands before the declaration.
    EXPECT_EQ(first.rfind(xmlDeclaration + "<nodeDefinition version=\"2.0\">", 0), 0u);
    // The listing lies outside this folder, so the layout has to be the only entry; a temporary
    // file left behind by either run would fail here.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"layout.xml"});
}

} // namespace
