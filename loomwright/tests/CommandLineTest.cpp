/*
 * Runs the built generator as a separate program, once per flavour, and compares its standard
 * output, standard error and exit code with exact texts. One table covers the plain command lines;
 * the other tests prepare a project in a temporary folder, break one thing and check how far the
 * run came. The banner alone means that the project file was refused, while the banner with the
 * first progress line means that the run had gone on to the system description or its schema. A
 * changed message or version in the generator therefore has to be changed here as well.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct FlavourTexts
{
    std::string name;
    std::string version;

    std::string banner() const { return "Code generators tools v. " + version + "\n"; }
    // Starts with an empty line, so in a "BU" case a blank line separates the banner from the
    // usage text.
    std::string usage() const
    {
        return "\nUsage:\n\tLoomwright-" + name + " [options] <XML file>\n\tv. " + version
            + "\n\nOptions:\n\t--help\t\t\tShow this help.\n";
    }
};

// The two flavours carry separate version numbers, and both banner and usage are compared with
// them literally.
const FlavourTexts posix32{"posix32", "1.6.9.3"};
const FlavourTexts macosx{"macosx", "1.6.2.3"};

// One command line and what it must print. In `out`, "B" stands for the banner, "U"
// for the usage text and "S" for the progress lines of a whole run of the fixture; "P" in arguments and texts
// stands for the absolute path of the sample project file.
struct CommandLineCase
{
    const char* title;
    std::vector<std::string> arguments;
    std::string out;
    // Compared as it stands; the letters are expanded in `out` only.
    std::string err;
    int exitCode;
};

// Options are recognised only ahead of the project: "-x" before it is reported and skipped, while
// "--help" after it counts as a second argument and gives the usage text with exit code 1. Asking
// for help also ends with 1.
const std::vector<CommandLineCase> commandLineCases = {
    {"no arguments", {}, "BU", "", 1},
    {"help", {"--help"}, "BU", "", 1},
    {"unknown option before help", {"-x", "--help", "P"}, "BU",
     "Unknown option '-x', ignoring it.\n\n", 1},
    {"unknown option, then the project", {"-x", "P"}, "BS",
     "Unknown option '-x', ignoring it.\n\n", 0},
    {"help after the project is an argument", {"P", "--help"}, "BU", "", 1},
    {"lone dash", {"-"}, "BU", "Unknown option '-', ignoring it.\n\n", 1},
    {"two projects", {"P", "P"}, "BU", "", 1},
    {"project file that does not exist", {"missing.tnx"}, "B", "Invalid path\n", 1},
    {"project", {"P"}, "BS", "", 0},
};

// Builds the expected output letter by letter, so "BS" gives the banner followed by the progress
// lines. A character other than B, U or S adds nothing.
std::string expand(const std::string& pattern, const FlavourTexts& flavour)
{
    std::string text;
    for (char c : pattern) {
        if (c == 'B')
            text += flavour.banner();
        else if (c == 'U')
            text += flavour.usage();
        else if (c == 'S')
            text += "Loomwright: Starting to analyze the system.\n"
                    "Loomwright: Generating configuration for Node alpha\n";
    }
    return text;
}

class CommandLine : public testing::TestWithParam<FlavourTexts>
{
};

TEST_P(CommandLine, PrintsAndEndsAsTheCaseSays)
{
    const FlavourTexts& flavour = GetParam();
    TempDir dir;
    // One copy of the fixture serves the whole table, so the later complete run meets the output
    // folder left by the earlier one.
    const std::string project = (copyFixture("single", dir.path()) / "single.tnx").string();
    for (const CommandLineCase& c : commandLineCases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> arguments;
        // Only an argument that is exactly "P" is replaced; the path is known only once the
        // temporary folder exists.
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument == "P" ? project : argument);
        const ProgramResult result = runProgram(generatorPath(flavour.name), arguments, dir.path());
        EXPECT_EQ(result.out, expand(c.out, flavour));
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

// The flavour's name becomes the suffix of the test name, so it may hold only characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(BothFlavours, CommandLine, testing::Values(posix32, macosx),
                         [](const auto& info) { return info.param.name; });

// The error-line forms on standard error, for small broken inputs.
class ErrorLines : public testing::TestWithParam<FlavourTexts>
{
protected:
    // Runs in the project's own folder. An empty `program` selects the generator of the tested
    // flavour; the schema tests pass a copy or a link instead.
    ProgramResult run(const std::filesystem::path& project, const std::string& program = "")
    {
        const std::string generator = program.empty() ? generatorPath(GetParam().name) : program;
        return runProgram(generator, {project.string()}, project.parent_path());
    }
    // What a run prints when it accepts the project file but ends before it generates a node.
    std::string progress() const
    {
        return GetParam().banner() + "Loomwright: Starting to analyze the system.\n";
    }
};

TEST_P(ErrorLines, TruncatedProjectFileGivesFatalErrorLineThenStructureLine)
{
    TempDir dir;
    const auto project = copyFixture("broken", dir.path()) / "truncated.tnx";
    const ProgramResult result = run(project);
    // The path goes into a pattern, so its special characters are escaped first: "truncated.tnx"
    // becomes "truncated\.tnx". The last group uses [\s\S] because a dot would stop at a line end,
    // and it captures whatever follows the fatal error line.
    const std::regex expected(std::regex_replace(project.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                 R"(\$&)")
                              + R"(:\d+:\d+ fatal error: [^\n]+\n)" + R"(([\s\S]*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.err, match, expected)) << result.err;
    EXPECT_EQ(match[1].str(), project.string() + ":0: error: Incorrect structure of file\n");
    EXPECT_EQ(result.out, GetParam().banner());
    EXPECT_EQ(result.exitCode, 1);
}

// Past the file-size limit a write is an error like any other, told on standard
// error, instead of the kernel's ending the run with SIGXFSZ halfway; nothing of
// the run is left.
TEST_P(ErrorLines, FileSizeLimitIsAWriteError)
{
    TempDir dir;
    const auto project = copyFixture("single", dir.path()) / "single.tnx";
    RunOptions options;
    // Room for the progress lines, not for the Makefile.
    options.fileSizeLimit = 400;
    // Calls runProgram directly, since run() has no way to pass the limit.
    const ProgramResult result =
        runProgram(generatorPath(GetParam().name), {project.string()}, project.parent_path(), options);
    const auto output = project.parent_path() / "Output";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, (output / "Makefile").string() + ":0: error: Cannot write the file: File too large\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_P(ErrorLines, ProjectFileWithoutSystemPathIsRefused)
{
    TempDir dir;
    for (const char* name : {"wrongroot.tnx", "nosystempath.tnx"}) {
        SCOPED_TRACE(name);
        const auto project = dir.path() / "broken" / name;
        // The first pass copies the whole fixture folder; the second finds its file already there.
        if (!std::filesystem::exists(project))
            copyFixture("broken", dir.path());
        const ProgramResult result = run(project);
        EXPECT_EQ(result.err, project.string() + ":0: error: Incorrect structure of file\n");
        EXPECT_EQ(result.out, GetParam().banner());
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST_P(ErrorLines, MissingSystemDescriptionIsAnInvalidPath)
{
    TempDir dir;
    const auto project = copyFixture("broken", dir.path()) / "missingsystem.tnx";
    const ProgramResult result = run(project);
    // The same message as for a missing project file; here the progress line in the output shows
    // that the project itself was read.
    EXPECT_EQ(result.err, "Invalid path\n");
    EXPECT_EQ(result.out, progress());
    EXPECT_EQ(result.exitCode, 1);
}

TEST_P(ErrorLines, SchemaViolationsGiveOneLineEachThenNoNode)
{
    TempDir dir;
    const auto project = writeProject(dir.path(), "schema",
                                      "<?xml version=\"1.0\"?>\n"
                                      "<system rtosDir=\"/opt/rtos\">\n"
                                      "    <node name=\"a\" type=\"posix32\"/>\n"
                                      "    <netLink source=\"a\" target=\"a\" kind=\"both\"/>\n"
                                      "    <netLink source=\"a\" target=\"a\" kind=\"one-way\"/>\n"
                                      "</system>\n");
    const std::string system = (dir.path() / "Configuration" / "schema.system").string();
    const ProgramResult result = run(project);
    const std::regex line("(.*):(\\d+):(\\d+) error: [^\\n]+\\n");
    std::vector<std::string> lines;
    std::string rest = result.err;
    std::smatch match;
    // match_continuous ties each match to the start of `rest`, so no text between two error lines
    // can be skipped. The loop ends at the ":0: error:" line, which has no column and does not fit
    // the pattern.
    while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
        EXPECT_EQ(match[1].str(), system);
        lines.push_back(match[2].str());
        // Comes last in the loop because `match` points into `rest`: its groups have to be read
        // before the string is replaced.
        rest = match.suffix();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(rest, system + ":0: error: Specify at least one node\n");
    EXPECT_EQ(result.out, progress());
    EXPECT_EQ(result.exitCode, 1);
}

TEST_P(ErrorLines, MissingSchemaEndsTheRunBeforeTheSystemIsRead)
{
    TempDir dir;
    const auto project = copyFixture("single", dir.path()) / "single.tnx";
    const auto program = dir.path() / ("Loomwright-" + GetParam().name);
    // A copy, not a link: a link would lead the program back to the folder where its schema lies.
    std::filesystem::copy_file(generatorPath(GetParam().name), program);
    const ProgramResult result = run(project, program.string());
    EXPECT_EQ(result.err, "Error: XML Schema " + dir.path().string() + "/System.xsd is not found\n");
    EXPECT_EQ(result.out, progress());
    EXPECT_EQ(result.exitCode, 1);
}

// A link to the program, as a user puts it on the search path, and a link to that
// link, in other folders: the schema is the one beside the program itself.
TEST_P(ErrorLines, StartedThroughALinkTheProgramFindsItsSchema)
{
    TempDir dir;
    const auto project = copyFixture("single", dir.path()) / "single.tnx";
    const auto tools = dir.path() / "tools";
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(tools);
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(generatorPath(GetParam().name), tools / "loomwright");
    // A relative target is resolved from the link's own folder, so this one leads from bin to the
    // link in tools and from there to the program.
    std::filesystem::create_symlink("../tools/loomwright", bin / ("Loomwright-" + GetParam().name));
    for (const auto& program : {tools / "loomwright", bin / ("Loomwright-" + GetParam().name)}) {
        SCOPED_TRACE(program.string());
        // Without this the second pass could find the file written by the first and pass without
        // writing anything.
        std::filesystem::remove_all(project.parent_path() / "Output");
        const ProgramResult result = run(project, program.string());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(std::filesystem::exists(project.parent_path() / "Output" / "alpha" / "tmpalpha.xml"));
    }
}

// Started by a name without a folder, as the shell does for a program found
// through the search path, the generator looks for its schema in the current folder.
TEST_P(ErrorLines, StartedThroughTheSearchPathTheSchemaIsInTheCurrentFolder)
{
    TempDir dir;
    const auto project = copyFixture("single", dir.path()) / "single.tnx";
    RunOptions options;
    options.argumentZero = "Loomwright-" + GetParam().name;
    const auto start = [&] {
        return runProgram(generatorPath(GetParam().name), {project.string()}, dir.path(), options);
    };
    const ProgramResult missing = start();
    EXPECT_EQ(missing.err, "Error: XML Schema " + dir.path().string() + "/System.xsd is not found\n");
    EXPECT_EQ(missing.exitCode, 1);
    // Only the schema is added between the two starts, so the change from failure to success is
    // due to it.
    std::filesystem::copy_file(binDir() / "System.xsd", dir.path() / "System.xsd");
    const ProgramResult found = start();
    EXPECT_EQ(found.err, "");
    EXPECT_EQ(found.exitCode, 0);
}

TEST_P(ErrorLines, SystemWithoutNodesNeedsOne)
{
    TempDir dir;
    const auto project = writeProject(dir.path(), "empty",
                                      "<?xml version=\"1.0\"?>\n<system rtosDir=\"/opt/rtos\"/>\n");
    const ProgramResult result = run(project);
    // The only line expected: no error with a line and column precedes it, as happens in the
    // schema violations test.
    EXPECT_EQ(result.err, (dir.path() / "Configuration" / "empty.system").string()
                              + ":0: error: Specify at least one node\n");
    EXPECT_EQ(result.exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, ErrorLines, testing::Values(posix32, macosx),
                         [](const auto& info) { return info.param.name; });

} // namespace
