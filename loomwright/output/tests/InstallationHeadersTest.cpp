// The headers of the installation are read as the compiler reads them: a task named
// like a macro of theirs is refused at its line exactly when gcc, including the
// header, sees the macro; headers behind folder links count, a loop of links ends,
// and a folder or header that cannot be read is named in a warning while the rest
// is read.

#include "ProgramRun.h"
#include "SystemFixtures.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// An installation of headers alone, which is all that the generator reads of it.
class Installation
{
public:
    Installation() { fs::create_directories(include()); }

    const fs::path& path() const { return m_dir.path(); }
    fs::path include() const { return path() / "share" / "include"; }
    void write(const std::string& relative, const std::string& text) const
    {
        fs::create_directories((include() / relative).parent_path());
        writeFile(include() / relative, text);
    }

private:
    TempDir m_dir;
};

// The generator on a system whose node Alpha has a task named `task`, with the
// installation's folder as `rtosDir`.
class TaskRun
{
public:
    TaskRun(const Installation& installation, const std::string& task, bool unprivileged = false)
        : m_xml(replaceAll(fixture::system(fixture::node("Alpha", "        <task name=\"" + task + "\"/>\n")),
                           "/opt/rtos", installation.path().string()))
        , m_task(task)
    {
        const fs::path project = writeProject(m_dir.path(), "p", m_xml);
        RunOptions options;
        options.unprivileged = unprivileged;
        m_result = runProgram(generatorPath("posix32"), {project.string()}, m_dir.path(), options);
    }

    const ProgramResult& result() const { return m_result; }
    bool wroteOutputs() const { return fs::exists(m_dir.path() / "Output" / "Makefile"); }

    // The refusal of the task's name, which a header of the installation holds.
    std::string refusal(const std::string& holder) const
    {
        const std::size_t at = m_xml.find("<task name=");
        const int line = 1 + static_cast<int>(std::count(m_xml.begin(), m_xml.begin() + at, '\n'));
        const std::string task = "the task " + m_task + " of the node Alpha";
        return (m_dir.path() / "Configuration" / "p.system").string() + ":" + std::to_string(line)
            + ": error: In a node's build the name " + m_task + " would mean both " + task + " and " + holder
            + "; rename " + task + "\n";
    }

private:
    TempDir m_dir;
    std::string m_xml;
    std::string m_task;
    ProgramResult m_result;
};

// Whether gcc, preprocessing a source that includes the header, defines the macro.
bool gccDefines(const Installation& installation, const std::string& header, const std::string& macro)
{
    TempDir dir;
    writeFile(dir.path() / "check.c", "#include \"" + header + "\"\n");
    const ProgramResult result =
        runProgram("/usr/bin/gcc", {"-E", "-dM", "-I", installation.include().string(), "check.c"}, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A line of its own: a directive joined to another one's line is that one's text.
    const std::string lines = "\n" + result.out;
    for (const char* after : {" ", "(", "\n"})
        if (lines.find("\n#define " + macro + after) != std::string::npos)
            return true;
    return false;
}

struct Form
{
    const char* title;
    std::string text;
};

// Each form holds the macro L1_FORM, or a text that gcc may take for it.
const Form forms[] = {
    {"LF", "#define L1_FORM 1\n"},
    {"CRLF", "#define L1_OTHER 1\r\n#define L1_FORM 1\r\n"},
    {"CR alone", "#define L1_OTHER 1\r#define L1_FORM 1\r"},
    {"a byte-order mark", "\xEF\xBB\xBF#define L1_FORM 1\n"},
    {"the digraph %:", "%:define L1_FORM 1\n"},
    {"the digraph %: apart", "  %:  define L1_FORM 1\n"},
    {"a blank after the backslash", "#define L1_OTHER 1 \\ \n#define L1_FORM 1\n"},
    {"a tab after the backslash of a comment", "// note \\\t\n#define L1_FORM 1\n"},
    {"a backslash before CR alone", "#define L1_OTHER 1 \\\r#define L1_FORM 1\r"},
    {"a backslash before CRLF", "#define L1_OTHER 1 \\\r\n#define L1_FORM 1\r\n"},
    {"a continued directive name", "#def\\\nine L1_FORM 1\n"},
    {"comments around the '#'", "/* a */ # /* b */ define L1_FORM 1\n"},
    {"a '#' after code and a comment of two lines", "int L1_v; /* a\n */ #define L1_FORM 1\n"},
    {"a '#' after a comment of two lines", "/* a\n */ #define L1_FORM 1\n"},
    {"a declaration in a directive's comment", "#define L1_OTHER 1 /* a\n */ int L1_FORM;\n"},
    {"a trigraph", "?\?=define L1_FORM 1\n"},
    {"a string holding a comment's start", "#define L1_OTHER \"/*\"\n#define L1_FORM 1\n"},
    {"a form feed in the directive", "#define\fL1_FORM 1\n"},
    {"a NUL before the '#'", std::string("\0#define L1_FORM 1\n", 19)},
    {"a '$' after the name", "#define L1_FORM$X 1\n"},
    {"a backslash at the end of the file", "#define L1_FORM 1 \\"},
};

TEST(InstallationHeaders, RefuseAMacroExactlyWhenGccSeesIt)
{
    int seen = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.title);
        Installation installation;
        installation.write("form.h", form.text);
        const bool defined = gccDefines(installation, "form.h", "L1_FORM");
        const TaskRun run(installation, "L1_FORM");
        if (defined) {
            ++seen;
            EXPECT_EQ(run.result().err,
                      run.refusal("the macro L1_FORM of the installation's header share/include/form.h"));
            EXPECT_EQ(run.result().exitCode, 1);
        } else {
            EXPECT_EQ(run.result().exitCode, 0) << run.result().err;
        }
    }
    // Both outcomes are in the table.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, static_cast<int>(std::size(forms)));
}

TEST(InstallationHeaders, BehindAFolderLinkCount)
{
    Installation installation;
    fs::create_directories(installation.path() / "vendor");
    writeFile(installation.path() / "vendor" / "board.h", "#define L1_BOARD 1\n");
    fs::create_directory_symlink("../../vendor", installation.include() / "vendor");
    const TaskRun run(installation, "L1_BOARD");
    EXPECT_EQ(run.result().err,
              run.refusal("the macro L1_BOARD of the installation's header share/include/vendor/board.h"));
}

TEST(InstallationHeaders, InALoopOfLinksAreReadOnce)
{
    Installation installation;
    installation.write("loop/inner.h", "#define L1_INNER 1\n");
    fs::create_directory_symlink("..", installation.include() / "loop" / "back");
    fs::create_directory_symlink(".", installation.include() / "loop" / "self");
    const TaskRun refused(installation, "L1_INNER");
    EXPECT_EQ(refused.result().err,
              refused.refusal("the macro L1_INNER of the installation's header share/include/loop/inner.h"));
    const TaskRun allowed(installation, "L1_OUTER");
    EXPECT_EQ(allowed.result().exitCode, 0) << allowed.result().err;
}

std::string warning(const Installation& installation, const std::string& relative, const std::string& what,
                    const std::string& reason)
{
    return (installation.include() / relative).string() + ":0: warning: Cannot read this " + what
        + " of the installation (" + reason + "): the names that "
        + (what == "folder" ? "its headers define" : "it defines") + " are not reserved\n";
}

// Run without the superuser's capabilities, which would read anything.
TEST(InstallationHeaders, ThatCannotBeReadAreNamedAndTheRestIsRead)
{
    Installation installation;
    installation.write("0locked/hidden.h", "#define L1_HIDDEN 1\n");
    installation.write("1locked.h", "#define L1_LOCKED 1\n");
    installation.write("L1_api.h", "#define L1_NO_WAIT 0\n");
    fs::permissions(installation.include() / "0locked", fs::perms::none);
    fs::permissions(installation.include() / "1locked.h", fs::perms::none);
    const std::string warnings = warning(installation, "0locked", "folder", "Permission denied")
        + warning(installation, "1locked.h", "header", "Permission denied");

    const TaskRun refused(installation, "L1_NO_WAIT", true);
    EXPECT_EQ(refused.result().err,
              warnings + refused.refusal("the macro L1_NO_WAIT of the installation's header share/include/L1_api.h"));
    EXPECT_EQ(refused.result().exitCode, 1);

    const TaskRun allowed(installation, "L1_HIDDEN", true);
    EXPECT_EQ(allowed.result().err, warnings);
    EXPECT_EQ(allowed.result().exitCode, 0);
    EXPECT_TRUE(allowed.wroteOutputs());
    fs::permissions(installation.include() / "0locked", fs::perms::owner_all);
}

// A pipe and a link to nothing named like headers are named; a link to nothing named
// otherwise is no folder of headers and is left alone.
TEST(InstallationHeaders, ThatAreNoFilesAreNamedWithoutOpeningThem)
{
    Installation installation;
    ASSERT_EQ(::mkfifo((installation.include() / "pipe.h").c_str(), 0644), 0);
    fs::create_symlink("missing.h", installation.include() / "gone.h");
    fs::create_symlink("nowhere", installation.include() / "gone");
    installation.write("L1_api.h", "#define L1_NO_WAIT 0\n");
    const TaskRun run(installation, "L1_NO_WAIT");
    EXPECT_EQ(run.result().err,
              warning(installation, "gone.h", "header", "No such file or directory")
                  + warning(installation, "pipe.h", "header", "not a regular file")
                  + run.refusal("the macro L1_NO_WAIT of the installation's header share/include/L1_api.h"));
}

} // namespace
