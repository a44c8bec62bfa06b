// Values of the system description that the generated build hands to its tools:
// each compiler option, include path and source name reaches the compiler (or the
// line that names a source it does not compile) exactly as the description held
// it, through the generator's outputs, the installation's stylesheets, make and
// the shell, whatever characters it holds.

#include "GeneratedProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One row: a compiler option, an include path (relative to the project folder) and
// a source name, as a node and a node group of the description hold them.
struct MakeValueCase
{
    const char* title;
    std::string option;
    std::string includePath;
    // A source name without its suffix: it is listed as a C file and as a text file.
    std::string source;
};

// The value in every place: the option -D<value>, the include path <value> and
// the source <value>/<value>.
MakeValueCase everywhere(const char* title, const std::string& value)
{
    return {title, "-D" + value, value, value + "/" + value};
}

const std::vector<MakeValueCase> makeValueCases = {
    // A # ended the make variable that holds the options: the quote was never
    // closed, and the source name reached the shell unquoted.
    {"the injection canary", "-DCOLOR=#fff", "Source", "Source/$(touch${IFS}INJECTED)'"},
    everywhere("a comment sign", "a#b"),
    everywhere("make and shell references", "$(CC)$$x${IFS}$"),
    everywhere("single quotes", "it's 'quoted'"),
    everywhere("double quotes", "say \"hi\""),
    everywhere("backquotes", "`touch INJECTED`"),
    everywhere("a backslash inside", "a\\b"),
    everywhere("a backslash at the end", "end\\"),
    everywhere("backslashes before a comment sign", "a\\#b\\\\#c\\\\\\#"),
    everywhere("a semicolon", "a;touch INJECTED"),
    everywhere("blanks", " two  blanks "),
    everywhere("a tab", "a\tb"),
    everywhere("a percent sign", "100%"),
    everywhere("glob characters", "*?[ab]"),
    everywhere("a tilde first", "~root"),
    everywhere("equals and colon", "a=b:c"),
    everywhere("a dash first", "-x"),
    everywhere("shell operators", "a&b|c<d>e(f){g}!h"),
    everywhere("make function syntax", "$(shell touch INJECTED),x"),
    everywhere("non-ASCII letters", "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x86\x92 \xe2\x9c\x93"),
};

std::string xmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\t': escaped += "&#9;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string buildValues(const MakeValueCase& c)
{
    const std::string indent = "        ";
    return indent + "<sourceFile value=\"" + xmlEscaped(c.source + ".c") + "\"/>\n" + indent
        + "<sourceFile value=\"" + xmlEscaped(c.source + ".txt") + "\"/>\n" + indent
        + "<CFLAGS><CFLAG>" + xmlEscaped(c.option) + "</CFLAG></CFLAGS>\n" + indent
        + "<includePath path=\"" + xmlEscaped(c.includePath) + "\"/>\n";
}

std::string nodeName(std::size_t row)
{
    return "Node" + std::to_string(row);
}

std::string groupName(std::size_t row)
{
    return "Group" + std::to_string(row);
}

// The platform of a row's node: the first is a plain node, the others are virtual,
// so that the system needs no links between them.
std::string platformOf(std::size_t row)
{
    return row == 0 ? "posix32" : "svm";
}

// For each row a node and a node group without members, each with the row's values.
std::string systemOf(const std::vector<MakeValueCase>& cases)
{
    std::string system = "<?xml version=\"1.0\"?>\n<system rtosDir=\"/opt/rtos\" version=\"1.8.0\">\n";
    for (std::size_t row = 0; row < cases.size(); ++row)
        system += "    <node name=\"" + nodeName(row) + "\" type=\"" + platformOf(row) + "\">\n"
            + buildValues(cases[row])
            + "    </node>\n    <nodeGroup name=\"" + groupName(row)
            + "\" type=\"dualboard\" metaModelId=\"dualboard\">\n" + buildValues(cases[row])
            + "        <nodes/>\n    </nodeGroup>\n";
    return system + "</system>\n";
}

using Arguments = std::vector<std::string>;

// A compiler that records the arguments of each call in a file of its own in
// `calls`, each argument ended by a NUL byte.
fs::path writeRecordingCompiler(const fs::path& folder, const fs::path& calls)
{
    fs::create_directory(calls);
    const fs::path compiler = folder / "record-cc";
    std::ofstream(compiler) << "#!/bin/sh\ncall=$(mktemp '" << calls.string()
                            << "/call.XXXXXX') || exit 1\nprintf '%s\\0' \"$@\" >\"$call\"\n";
    fs::permissions(compiler, fs::perms::owner_all);
    return compiler;
}

std::vector<Arguments> recordedCalls(const fs::path& calls)
{
    std::vector<Arguments> recorded;
    for (const auto& entry : fs::directory_iterator(calls)) {
        const std::string bytes = readFile(entry.path());
        Arguments arguments;
        for (std::size_t from = 0, end; (end = bytes.find('\0', from)) != std::string::npos; from = end + 1)
            arguments.push_back(bytes.substr(from, end - from));
        recorded.push_back(arguments);
    }
    return recorded;
}

// The calls that compile the source, in their arguments' order.
std::vector<Arguments> callsCompiling(const std::vector<Arguments>& calls, const std::string& source)
{
    std::vector<Arguments> compiling;
    for (const Arguments& call : calls)
        for (std::size_t i = 0; i + 1 < call.size(); ++i)
            if (call[i] == "-c" && call[i + 1] == source)
                compiling.push_back(call);
    std::sort(compiling.begin(), compiling.end());
    return compiling;
}

bool holdsFileNamed(const fs::path& folder, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return true;
    return false;
}

class MakeValues : public testing::TestWithParam<std::string>
{
};

// The rows share one project: its Makefiles are made and its nodes and groups
// built by the generated Makefile, several at a time.
TEST_P(MakeValues, ReachTheCompilerAsTheDescriptionHoldsThem)
{
    const std::string flavour = GetParam();
    const bool groups = flavour == "posix32";
    const std::string rtos = fs::canonical(SAMPLE_RTOS_DIR).string();
    GeneratedProject project(systemOf(makeValueCases), flavour);
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    TempDir tools;
    const fs::path calls = tools.path() / "calls";
    const std::string compiler = "CC=" + writeRecordingCompiler(tools.path(), calls).string();
    std::vector<std::string> makefiles = {"-C", "Output", "-j4"};
    for (std::size_t row = 0; row < makeValueCases.size(); ++row) {
        makefiles.push_back("createMk" + nodeName(row));
        if (groups)
            makefiles.push_back("createMk" + groupName(row));
    }
    const ProgramResult made = runProgram("/usr/bin/make", makefiles, project.dir());
    EXPECT_EQ(made.exitCode, 0) << made.out << made.err;
    const ProgramResult built =
        runProgram("/usr/bin/make", {"-C", "Output", "-j4", "-k", "build", compiler}, project.dir());
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    EXPECT_FALSE(holdsFileNamed(project.dir(), "INJECTED"));

    const std::string projectDir = project.dir().string() + "/";
    const std::vector<Arguments> recorded = recordedCalls(calls);
    for (std::size_t row = 0; row < makeValueCases.size(); ++row) {
        const MakeValueCase& c = makeValueCases[row];
        SCOPED_TRACE(c.title);
        const std::string source = projectDir + c.source + ".c";
        const Arguments tail = {"-I" + projectDir + c.includePath, "-I../include",
                                "-I" + rtos + "/share/include", "-c", source, "-o",
                                "Build/" + c.source + ".o"};
        std::string platform = platformOf(row);
        std::transform(platform.begin(), platform.end(), platform.begin(), ::toupper);
        Arguments node = {"-Wall", "-DL1_PLATFORM_" + platform, "-D" + nodeName(row), c.option};
        node.insert(node.end(), tail.begin(), tail.end());
        Arguments group = {"-Wall", c.option};
        group.insert(group.end(), tail.begin(), tail.end());
        std::vector<Arguments> expected = {node};
        if (groups)
            expected.push_back(group);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(callsCompiling(recorded, source), expected);

        // The text file is named, not compiled, by the node and by the group.
        const std::string named = "\n" + c.source + ".txt not compiled: ";
        std::size_t count = 0;
        for (auto at = built.out.find(named); at != std::string::npos; at = built.out.find(named, at + 1))
            ++count;
        EXPECT_EQ(count, expected.size()) << built.out;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, MakeValues, testing::Values("posix32", "macosx"));

} // namespace
