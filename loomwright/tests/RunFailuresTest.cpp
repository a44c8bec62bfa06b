// Runs that fail on odd input or on the way to their outputs: which message names
// which file and line, and what `Output/` holds afterwards. A failed run changes
// nothing there (but for the empty Makefile that an installation folder which
// does not resolve leaves); a run that succeeds writes well-formed XML.

#include "ProgramRun.h"
#include "SystemFixtures.h"

#include "cgcore/XercesSession.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

namespace {

namespace fs = std::filesystem;
using fixture::driver;
using fixture::link;
using fixture::node;

// The folders of one case's project.
struct Project
{
    fs::path dir;
    fs::path projectFile;
    fs::path systemFile;

    fs::path output(const std::string& relative = "") const
    {
        return relative.empty() ? dir / "Output" : dir / "Output" / relative;
    }
};

enum class Afterwards {
    Unchanged,     // Output/ as it was before the run (absent, or an earlier run's)
    EmptyMakefile, // Output/ holds an empty Makefile and nothing else
    Complete       // the run succeeded; every XML output is well-formed
};

// One run. Texts stand for paths: "{S}" the system description, "{P}" the project
// file, "{O}" the Output folder; in the system description "{R}" is the sample
// installation and "{D}" the project's folder.
struct FailureCase
{
    const char* title;
    std::string system;
    int exitCode;
    // A line on standard error: "<file>:<line>:" (and a column for the parser's
    // lines) followed by " error: " and a text that holds `words`. An empty file:
    // the first line, without a file, which begins with `words`.
    std::string file;
    int line;
    std::string words;
    // The lines on standard error in all.
    int errLines;
    Afterwards afterwards;
    // A text that an output of a complete run holds.
    std::string written = "";
    // A complete run of the simple system before this one, whose outputs the
    // failed run must leave as they are.
    bool earlierRun = false;
    // Odd files and folders, put in place before the run.
    std::function<void(const Project&)> prepare = {};
    RunOptions options = {};
    // The flavour without node groups runs none of the cases that need them.
    bool needsNodeGroups = false;
};

const std::string simple = fixture::system(node("N1", driver()) + node("N2", "<task name=\"t\"/>" + driver())
                                           + link("N1", "p", "N2", "p"));

std::string withDoctype(const std::string& declarations, const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE system [" + declarations
        + "]>\n<system rtosDir=\"{R}\" version=\"1.8.0\">\n" + children + "</system>\n";
}

std::string name(std::size_t bytes, char letter = 'n')
{
    return std::string(bytes, letter);
}

std::string group(const std::string& groupName, const std::string& memberName)
{
    std::string text = "    <nodeGroup name=\"" + groupName + "\" type=\"dualboard\">\n";
    if (!memberName.empty())
        text += "        <nodes>\n            <node name=\"" + memberName
            + "\" type=\"posix32\" index=\"0\"/>\n        </nodes>\n";
    return text + "    </nodeGroup>\n";
}

// Elements x, each inside the one before.
std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<x>";
    for (int i = 0; i < levels; ++i)
        text += "</x>";
    return text;
}

RunOptions unprivileged()
{
    RunOptions options;
    options.unprivileged = true;
    return options;
}

RunOptions fileSizeLimit(unsigned long bytes)
{
    RunOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

std::string tasks(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "        <task name=\"task" + std::to_string(i) + "\"><priority value=\"10\"/></task>\n";
    return text;
}

const std::string externalFile = "file:///etc/hostname";

const std::vector<FailureCase> failureCases = {
    // Entities of the document's own DTD are expanded; nothing from outside is read.
    {"entities declared in the document", withDoctype("<!ENTITY opt \"-O3\"><!ENTITY n \"N1\">"
                                                      "<!ENTITY t '<task name=\"t\"/>'>",
                                                      "    <node name=\"&n;\" type=\"posix32\">\n"
                                                      "        <CFLAGS><CFLAG>&opt;</CFLAG></CFLAGS>\n"
                                                      "        &t;\n    </node>\n"),
     0, "", 0, "", 0, Afterwards::Complete, "<CFLAG>-O3</CFLAG>"},
    {"external entity", withDoctype("<!ENTITY x SYSTEM \"" + externalFile + "\">",
                                    "    <node name=\"N1\" type=\"posix32\">\n"
                                    "        <CFLAGS><CFLAG>&x;</CFLAG></CFLAGS>\n    </node>\n"),
     1, "{S}", 5, "External entities and schemas are not read: " + externalFile, 3,
     Afterwards::Unchanged, "", true},
    {"external parameter entity", withDoctype("<!ENTITY % x SYSTEM \"" + externalFile + "\">%x;",
                                              node("N1")),
     1, "{S}", 2, "External entities and schemas are not read: " + externalFile, 3,
     Afterwards::Unchanged},
    {"external DTD",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE system SYSTEM \"" + externalFile
         + "\">\n<system rtosDir=\"{R}\">\n" + node("N1") + "</system>\n",
     1, "{S}", 2, "External entities and schemas are not read: " + externalFile, 3,
     Afterwards::Unchanged},
    {"schema that the document names",
     "<?xml version=\"1.0\"?>\n<system xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
     "        xsi:schemaLocation=\"urn:x " + externalFile + "\" rtosDir=\"{R}\">\n"
         + node("N1") + "</system>\n",
     1, "{S}", 3, "External entities and schemas are not read: " + externalFile, 2,
     Afterwards::Unchanged},
    // The library adds that it could not open what was not read. A DTD makes the
    // project file validated against it, which declares nothing.
    {"external entity in the project file", simple, 1, "{P}", 3,
     "External entities and schemas are not read: " + externalFile, 5, Afterwards::Unchanged, "",
     false,
     [](const Project& p) {
         writeFile(p.projectFile, "<?xml version=\"1.0\"?>\n<!DOCTYPE project [<!ENTITY x SYSTEM \""
                                      + externalFile + "\">]>\n<project systemRelativePath="
                                      "\"Configuration/p.system\">&x;</project>\n");
     }},
    // Inputs that are no readable files: one line that names the file and the reason.
    {"system description that is a folder", simple, 1, "{S}", 0,
     "Cannot read the file: Is a directory", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::remove(p.systemFile);
         fs::create_directory(p.systemFile);
     }},
    {"project file that is a folder", simple, 1, "{P}", 0, "Cannot read the file: Is a directory", 1,
     Afterwards::Unchanged, "", false,
     [](const Project& p) {
         fs::remove(p.projectFile);
         fs::create_directory(p.projectFile);
     }},
    {"system description that is a pipe", simple, 1, "{S}", 0,
     "Cannot read the file: Not a regular file", 1, Afterwards::Unchanged, "", false,
     [](const Project& p) {
         fs::remove(p.systemFile);
         ASSERT_EQ(::mkfifo(p.systemFile.c_str(), 0644), 0);
     }},
    {"system description that may not be read", simple, 1, "{S}", 0,
     "Cannot read the file: Permission denied", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::permissions(p.systemFile, fs::perms::none);
     },
     unprivileged()},
    {"project file that may not be read", simple, 1, "{P}", 0,
     "Cannot read the file: Permission denied", 1, Afterwards::Unchanged, "", false,
     [](const Project& p) {
         fs::permissions(p.projectFile, fs::perms::none);
     },
     unprivileged()},
    // Names that become file names: refused before anything is written when the
    // longest file name made from them would exceed 255 bytes.
    {"node name of 245 bytes", fixture::system(node(name(245))), 0, "", 0, "", 0,
     Afterwards::Complete, "tmp" + name(245) + ".xml"},
    {"node name of 246 bytes", fixture::system(node("N1") + node(name(246))), 1, "{S}", 7,
     "The Node name " + name(246) + " is too long: it has 246 bytes", 1, Afterwards::Unchanged,
     "", true},
    // A name from the input is shown cut short in a message: its first 256 bytes.
    {"node name of five million bytes", fixture::system(node("N1") + node(name(5000000))), 1, "{S}", 7,
     "The Node name " + name(256) + "\xe2\x80\xa6 is too long: it has 5000000 bytes", 1,
     Afterwards::Unchanged, "", true},
    {"element name of five million bytes", fixture::system(node("N1") + "<" + name(5000000) + "/>\n"),
     1, "{S}", 7, "no declaration found for element '" + name(100), 3, Afterwards::Unchanged, "", true},
    {"link to a node name of five million bytes",
     fixture::system(node("N1", driver()) + link(name(5000000), "p", "N1", "p")), 1, "", 0, "", 0,
     Afterwards::Unchanged, "", true},
    {"xmos node name of 240 bytes", fixture::system(node("N1") + node(name(240), "", "xmos")), 1, "{S}", 7,
     "The Node name " + name(240) + " is too long: it has 240 bytes", 1, Afterwards::Unchanged,
     "", true},
    {"node-group member whose full name has 246 bytes",
     fixture::system(group("G", name(240)) + node("N1")), 1, "{S}", 5,
     "The Node name G_ngs_" + name(240) + " is too long: it has 246 bytes", 1,
     Afterwards::Unchanged, "", false, {}, {}, true},
    {"node group of 248 bytes", fixture::system(group(name(248, 'g'), "") + node("N1")), 0, "", 0,
     "", 0, Afterwards::Complete, "tmp" + name(248, 'g') + ".xml", false, {}, {}, true},
    {"node group of 249 bytes", fixture::system(node("N1") + group(name(249, 'g'), "")), 1, "{S}", 7,
     "The NodeGroup name " + name(249, 'g') + " is too long: it has 249 bytes", 1,
     Afterwards::Unchanged, "", false, {}, {}, true},
    {"task, driver and port names make no file names",
     fixture::system(node("N1", "<task name=\"" + name(5000, 't') + "\"/>"
                                    + driver(name(5000, 'd'), "<linkPort name=\"" + name(5000, 'p')
                                                                  + "\" type=\"serial\"/>"))
                     + node("N2", driver()) + link("N1", name(5000, 'p'), "N2", "p")),
     0, "", 0, "", 0, Afterwards::Complete, name(5000, 't')},
    // Checks that need the whole model run before the first output is written.
    {"node that cannot reach another",
     fixture::system(node("N1", driver()) + node("N2", driver())
                     + link("N1", "p", "N2", "p", "unidirectional")),
     1, "{S}", 12, "Node N2 can`t reach node N1", 1, Afterwards::Unchanged, "", true},
    {"installation folder that does not resolve",
     "<?xml version=\"1.0\"?>\n<system rtosDir=\"/no/such/rtos\">\n" + node("N1") + "</system>\n", 1,
     "", 0, "Invalid path", 1, Afterwards::EmptyMakefile},
    // An installation that is no folder has neither headers nor tools: refused as a
    // missing one, before its reserved names are looked for.
    {"installation folder that is the project file",
     "<?xml version=\"1.0\"?>\n<system rtosDir=\"{D}/p.tnx\">\n" + node("N1") + "</system>\n", 1,
     "", 0, "Invalid path", 1, Afterwards::EmptyMakefile},
    {"installation folder that is a device",
     "<?xml version=\"1.0\"?>\n<system rtosDir=\"/dev/null\">\n" + node("N1") + "</system>\n", 1,
     "", 0, "Invalid path", 1, Afterwards::EmptyMakefile},
    {"installation folder that make would read as syntax",
     "<?xml version=\"1.0\"?>\n<system rtosDir=\"{D}/rtos $(shell touch x)\">\n" + node("N1")
         + "</system>\n",
     1, "", 0, "ERROR: The RTOS folder", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) { fs::create_directory(p.dir / "rtos $(shell touch x)"); }},
    // A line end is the one character that no Makefile can carry, wherever a value
    // that the build hands to its tools holds it.
    {"line end in a compiler option",
     fixture::system(node("N1", "        <CFLAGS>\n            <CFLAG>-DA=1&#10;-DB=2</CFLAG>\n"
                                "        </CFLAGS>\n")),
     1, "{S}", 7, "The compiler option -DA=1\\n-DB=2 holds a line end, which a Makefile cannot carry",
     1, Afterwards::Unchanged, "", true},
    {"carriage return in the source file of a task",
     fixture::system(node("N1", "        <task name=\"t\">\n            <sourceFile value=\"t&#13;.c\"/>\n"
                                "        </task>\n")),
     1, "{S}", 7, "The source file t\\r.c holds a line end", 1, Afterwards::Unchanged, "", true},
    {"line end in an include path of a node group",
     fixture::system("    <nodeGroup name=\"G\" type=\"dualboard\">\n        <includePath path=\"inc&#10;\"/>\n"
                     "    </nodeGroup>\n" + node("N1")),
     1, "{S}", 4, "The include path inc\\n holds a line end", 1, Afterwards::Unchanged, "", true},
    // Elements nest at most 256 levels deep, the root counted: each level indents
    // what lies below it in the outputs.
    {"nesting of 256 levels",
     fixture::system(node("N1", "        <properties>" + nested(253) + "</properties>\n")), 0, "", 0,
     "", 0, Afterwards::Complete, "<x/>"},
    {"nesting of 257 levels",
     fixture::system(node("N1", "        <properties>" + nested(254) + "</properties>\n")), 1, "{S}",
     6, "The element x lies 257 levels deep; elements nest at most 256 levels", 2,
     Afterwards::Unchanged, "", true},
    {"nesting of 100000 levels",
     fixture::system(node("N1", "        <properties>" + nested(100000) + "</properties>\n")), 1,
     "{S}", 6, "The element x lies 257 levels deep", 2, Afterwards::Unchanged, "", true},
    // Writes that fail: the file is named, and the earlier outputs stay as they were.
    {"Makefile in the way that is a folder", simple, 1, "{O}/Makefile", 0,
     "Cannot write the file: Is a directory", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::remove(p.output("Makefile"));
         fs::create_directory(p.output("Makefile"));
     }},
    {"node folder in the way that is a file", simple, 1, "{O}/N2/tmpN2.xml", 0,
     "Cannot write the file: Not a directory", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::remove_all(p.output("N2"));
         writeFile(p.output("N2"), "");
     }},
    {"output file that may not be written", simple, 1, "{O}/N2/tmpN2.xml", 0,
     "Cannot write the file: Permission denied", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::permissions(p.output("N2/tmpN2.xml"), fs::perms::owner_read | fs::perms::group_read
                                                         | fs::perms::others_read);
     },
     unprivileged()},
    {"output folder that may not be written", simple, 1, "{O}/N1/tmpN1.xml", 0,
     "Cannot write the file: Permission denied", 1, Afterwards::Unchanged, "", true,
     [](const Project& p) {
         fs::permissions(p.output("N1"), fs::perms::owner_read | fs::perms::owner_exec
                                              | fs::perms::others_read | fs::perms::others_exec);
     },
     unprivileged()},
    // The Makefile, the header and the node-data XML fit, N1's definition does not.
    {"output past the file-size limit",
     fixture::system(node("N1", tasks(10) + driver()) + node("N2", driver()) + link("N1", "p", "N2", "p")), 1,
     "{O}/N1/tmpN1.xml", 0, "Cannot write the file: File too large", 1, Afterwards::Unchanged, "",
     true, {}, fileSizeLimit(2000)},
};

// The problems that a parse of the XML text finds; empty for a well-formed text.
class CountingHandler : public xercesc::HandlerBase
{
public:
    void error(const xercesc::SAXParseException&) override { ++problems; }
    void fatalError(const xercesc::SAXParseException&) override { ++problems; }
    int problems = 0;
};

bool isWellFormed(const std::string& text)
{
    xercesc::XercesDOMParser parser;
    parser.setLoadExternalDTD(false);
    CountingHandler handler;
    parser.setErrorHandler(&handler);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                            text.size(), "output");
    parser.parse(source);
    return handler.problems == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        result.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return result;
}

// Room for a file name and a message of the XML library, which shows at most
// 1024 bytes of its own.
const std::size_t longestLine = 2048;

class RunFailures : public testing::TestWithParam<std::string>
{
};

TEST_P(RunFailures, NameTheFileAndLineAndLeaveTheOutputsAsTheyWere)
{
    const XercesSession xml;
    for (const FailureCase& c : failureCases) {
        if (c.needsNodeGroups && GetParam() != "posix32")
            continue;
        SCOPED_TRACE(c.title);
        TempDir temp;
        Project project{temp.path(), {}, temp.path() / "Configuration" / "p.system"};
        const auto write = [&](const std::string& system) {
            project.projectFile = writeProject(
                temp.path(), "p",
                replaceAll(replaceAll(replaceAll(system, "/opt/rtos", "{R}"), "{R}", SAMPLE_RTOS_DIR),
                           "{D}", temp.path().string()));
        };
        const auto run = [&] {
            return runProgram(generatorPath(GetParam()), {project.projectFile.string()}, project.dir,
                              c.options);
        };
        if (c.earlierRun) {
            write(simple);
            const ProgramResult earlier =
                runProgram(generatorPath(GetParam()), {project.projectFile.string()}, project.dir);
            if (earlier.exitCode != 0) {
                ADD_FAILURE() << "the earlier run failed: " << earlier.err;
                continue;
            }
        }
        write(c.system);
        if (c.prepare)
            c.prepare(project);
        const auto before = snapshot(project.output());
        const ProgramResult result = run();

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const std::vector<std::string> errLines = lines(result.err);
        EXPECT_EQ(static_cast<int>(errLines.size()), c.errLines) << result.err;
        // However long a name or value of the input, it is shown cut short.
        for (const std::string& line : lines(result.out + result.err))
            EXPECT_LE(line.size(), longestLine) << line.substr(0, 100);
        if (!c.file.empty()) {
            // The forms the designer's error list reads, file and line first.
            static const std::regex form(R"(([^: \t]+):(\d+):(?:\d+)? ?error: (.+))");
            const std::string file = replaceAll(
                replaceAll(replaceAll(c.file, "{S}", project.systemFile.string()), "{P}",
                           project.projectFile.string()),
                "{O}", project.output().string());
            const auto message = std::find_if(errLines.begin(), errLines.end(), [&](const std::string& line) {
                return line.find(c.words) != std::string::npos;
            });
            std::smatch match;
            if (message == errLines.end() || !std::regex_match(*message, match, form)) {
                ADD_FAILURE() << "no line in the file-and-line form that says " << c.words << ":\n"
                              << result.err;
            } else {
                EXPECT_EQ(match[1].str(), file);
                EXPECT_EQ(match[2].str(), std::to_string(c.line));
            }
        } else if (!errLines.empty()) {
            EXPECT_EQ(errLines.front().rfind(c.words, 0), 0u) << errLines.front();
        }

        const auto after = snapshot(project.output());
        switch (c.afterwards) {
        case Afterwards::Unchanged:
            EXPECT_TRUE(after == before) << after.size() << " entries instead of " << before.size();
            break;
        case Afterwards::EmptyMakefile:
            EXPECT_TRUE(after == (std::map<std::string, std::string>{{"Makefile", ""}}))
                << after.size() << " entries";
            break;
        case Afterwards::Complete: {
            bool written = false;
            for (const auto& [file, text] : after) {
                if (fs::path(file).extension() == ".xml") {
                    EXPECT_TRUE(isWellFormed(text)) << file;
                }
                written = written || file.find(c.written) != std::string::npos
                    || text.find(c.written) != std::string::npos;
            }
            EXPECT_TRUE(written) << c.written;
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, RunFailures, testing::Values("posix32", "macosx"));

} // namespace
