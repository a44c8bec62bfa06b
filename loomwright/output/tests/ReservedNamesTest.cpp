// What a node's build knows before any generated file (the keywords of GNU C, the
// compiler's predefined macros, the C library's macros, the names of the
// installation's headers) is closed to the names of the system description: every
// role given such a name is refused at its line naming both holders, before
// anything is written, or generates and builds with the name meaning the entity.
// A built node compiles a source that includes the C library and the installation's
// API header and asserts that the node sees its own id and its task or hub its own.

#include "GeneratedProject.h"
#include "SystemFixtures.h"
#include "model/InstallationNames.h"
#include "model/ReservedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

using fixture::link;
using fixture::node;

std::string element(const std::string& tag, const std::string& name, const std::string& extra = "")
{
    return "        <" + tag + " name=\"" + name + "\"" + extra + "/>\n";
}

std::string checkedSource(const std::string& nodeName)
{
    return "        <sourceFile value=\"Source/" + nodeName + "/check.c\"/>\n";
}

// A posix32 node with a driver and a source that checks what the node sees.
std::string checkedNode(const std::string& name, const std::string& children = "")
{
    return node(name, fixture::driver() + children + checkedSource(name));
}

std::string core(const std::string& name, const std::string& children = "")
{
    return "        <core name=\"" + name + "\" type=\"posix32\">\n" + children + "        </core>\n";
}

// One role that a name can take in a system description.
struct Role
{
    const char* title;
    const char* flavour;
    std::function<std::string(const std::string&)> children;
    // How the refusal names the holder of the name.
    std::function<std::string(const std::string&)> holder;
    // The start of the element that gives the name.
    std::function<std::string(const std::string&)> element;
    // The nodes that the build compiles the check for, with their ids, and the
    // entity whose name must mean it (empty for none).
    std::function<std::vector<std::pair<std::string, int>>(const std::string&)> builtNodes;
    std::string entityMacro;
};

using BuiltNodes = std::vector<std::pair<std::string, int>>;

// A node's role in a system of two linked nodes, listed `first` or later.
Role nodeRole(const char* title, bool first)
{
    return {title, "posix32",
            [first](const std::string& n) {
                return first ? checkedNode(n) + checkedNode("Alpha") + link(n, "p", "Alpha", "p")
                             : checkedNode("Alpha") + checkedNode(n) + link("Alpha", "p", n, "p");
            },
            [](const std::string& n) { return "the node " + n; },
            [](const std::string& n) { return "<node name=\"" + n + "\""; },
            [first](const std::string& n) { return first ? BuiltNodes{{n, 0}, {"Alpha", 1}} : BuiltNodes{{"Alpha", 0}, {n, 1}}; },
            ""};
}

// A task or hub (`tag`) of the node Alpha, linked to Beta; or, in the macOS build, of
// the core k0 of the node Multi.
Role entityRole(const char* title, const std::string& tag, bool inCore)
{
    const std::string owner = inCore ? "the core k0 of the node Multi" : "the node Alpha";
    Role role{title, inCore ? "macosx" : "posix32",
              [tag, inCore](const std::string& n) {
                  return inCore ? node("Multi", core("k0", "    " + element(tag, n)))
                                : checkedNode("Alpha", element(tag, n)) + checkedNode("Beta") + link("Alpha", "p", "Beta", "p");
              },
              [tag, owner](const std::string& n) { return "the " + tag + " " + n + " of " + owner; },
              [tag](const std::string& n) { return "<" + tag + " name=\"" + n + "\""; }, nullptr,
              tag == "task" ? "Alpha_%_TASK_ID" : "Alpha_%_HUB_ID"};
    if (!inCore)
        role.builtNodes = [](const std::string&) { return BuiltNodes{{"Alpha", 0}, {"Beta", 1}}; };
    return role;
}

const std::vector<Role>& roles()
{
    static const std::vector<Role> list = {
        nodeRole("a node listed first", true),
        nodeRole("a node listed later", false),
        entityRole("a task", "task", false),
        entityRole("a hub", "hub", false),
        // A node group's name is a folder and a target, and the first part of its
        // members' names: it gives the build no C name of its own.
        {"a node group", "posix32",
         [](const std::string& n) {
             return "    <nodeGroup name=\"" + n + "\" type=\"dualboard\">\n        <nodes>\n"
                 "            <node name=\"a\" type=\"cortexm3\" index=\"0\">\n    " + checkedSource(n + "_ngs_a")
                 + "            </node>\n        </nodes>\n    </nodeGroup>\n";
         },
         nullptr, nullptr, [](const std::string& n) { return BuiltNodes{{n + "_ngs_a", 0}}; }, ""},
        {"a core", "macosx", [](const std::string& n) { return node("Multi", core(n)); },
         [](const std::string& n) { return "the core " + n + " of the node Multi"; },
         [](const std::string& n) { return "<core name=\"" + n + "\""; }, nullptr, ""},
        entityRole("a task of a core", "task", true),
        entityRole("a hub of a core", "hub", true),
    };
    return list;
}

int lineOf(const std::string& text, const std::string& start)
{
    const std::size_t at = text.find(start);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

std::string replaced(std::string text, const std::string& name)
{
    const std::size_t at = text.find('%');
    return at == std::string::npos ? text : text.replace(at, 1, name);
}

// Every name that the build knows before any generated file, with its first holder,
// and the names of each source.
struct KnownNames
{
    std::map<std::string, std::string> holders;
    std::map<std::string, std::vector<std::string>> bySource;

    KnownNames()
    {
        add("keywords of GNU C", reservedNames::keywords());
        add("compiler's predefined macros", reservedNames::compilerMacros());
        add("C library's macros", reservedNames::libraryMacros());
        InstallationNames::read(SAMPLE_RTOS_DIR, [](const std::string& warning) { ADD_FAILURE() << warning; })
            .forEach([this](std::string_view name, const std::string& holder) {
                add("installation's header names", std::string(name), holder);
            });
    }

    void add(const std::string& source, const std::vector<reservedNames::Reserved>& names)
    {
        for (const auto& name : names)
            add(source, name.name, name.what);
    }

    void add(const std::string& source, const std::string& name, const std::string& holder)
    {
        holders.emplace(name, holder);
        // A name of the system description begins with a letter.
        if (std::isalpha(static_cast<unsigned char>(name[0])))
            bySource[source].push_back(name);
    }
};

const KnownNames& known()
{
    static const KnownNames names;
    return names;
}

// Generates the system with the name in the role; refused at the element's line
// naming both holders when the build knows the name, and otherwise built with a
// check of what the name means.
void expectRefusedOrMeaningTheEntity(const Role& role, const std::string& name)
{
    SCOPED_TRACE(std::string(role.title) + " named " + name);
    const std::string xml = fixture::system(role.children(name));
    GeneratedProject project(xml, role.flavour);
    const auto holder = known().holders.find(name);
    if (role.holder && holder != known().holders.end()) {
        const fs::path system = project.dir() / "Configuration" / "p.system";
        EXPECT_EQ(project.result().err, system.string() + ":" + std::to_string(lineOf(xml, role.element(name)))
                                            + ": error: In a node's build the name " + name + " would mean both "
                                            + role.holder(name) + " and " + holder->second + "; rename "
                                            + role.holder(name) + "\n");
        EXPECT_EQ(project.result().exitCode, 1);
        EXPECT_FALSE(fs::exists(project.output()));
        return;
    }
    ASSERT_EQ(project.result().exitCode, 0) << project.result().out << project.result().err;
    if (!role.builtNodes)
        return;
    const auto nodes = role.builtNodes(name);
    for (const auto& [nodeName, id] : nodes) {
        fs::create_directories(project.dir() / "Source" / nodeName);
        std::ofstream source(project.dir() / "Source" / nodeName / "check.c");
        source << "#include <stdio.h>\n#include <stdlib.h>\n#include <errno.h>\n#include \"L1_api.h\"\n"
               << "_Static_assert(L1_PRESENT_NODE_ID == " << id << ", \"the node sees another id\");\n";
        if (!role.entityMacro.empty() && nodeName == "Alpha")
            source << "_Static_assert(" << name << " == " << replaced(role.entityMacro, name)
                   << ", \"the name is not the entity\");\n";
    }
    const ProgramResult all = runProgram("/usr/bin/make", {"-C", "Output", "all"}, project.dir());
    // A name of a C library function may stop the compiler in a source that
    // includes its header; a build that passes has checked every meaning.
    const bool libraryFunction = name == "exit" || name == "time";
    if (!libraryFunction) {
        EXPECT_EQ(all.exitCode, 0) << all.out << all.err;
    }
}

// The names of the faults as users met them, the library's functions that stay
// allowed, and names near the reserved ones.
const char* const fixedNames[] = {
    "linux", "unix", "i386", "EOF", "NULL", "stdin", "errno", "assert", "L1_API_H", "L1_NO_WAIT",
    "L1_INFINITE_TIMEOUT", "asm", "typeof", "inline", "restrict", "L1_TaskID", "L1_OK", "L1_PutPacket",
    "exit", "time", "Linux", "L1_NO_WAIT2"};

class FixedName : public testing::TestWithParam<const char*>
{
};

TEST_P(FixedName, IsRefusedOrMeansTheEntityInEveryRole)
{
    for (const Role& role : roles())
        expectRefusedOrMeaningTheEntity(role, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reserved, FixedName, testing::ValuesIn(fixedNames),
                         [](const auto& info) { return std::string(info.param); });

// Random picks of each source, one name per source and seed, in every role.
class RandomNames : public testing::TestWithParam<unsigned>
{
};

TEST_P(RandomNames, AreRefusedInEveryRoleButTheNodeGroup)
{
    std::mt19937 random(GetParam());
    for (const auto& [source, names] : known().bySource) {
        ASSERT_FALSE(names.empty()) << source;
        const std::string& name = names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
        SCOPED_TRACE(source);
        for (const Role& role : roles())
            expectRefusedOrMeaningTheEntity(role, name);
    }
}

INSTANTIATE_TEST_SUITE_P(OfFixedSeeds, RandomNames, testing::Values(7u, 1234u, 20261217u));

TEST(KnownNames, HoldEverySourceAndTheInstallationsHeader)
{
    const auto& holders = known().holders;
    EXPECT_EQ(holders.at("linux"), "the macro linux that the compiler predefines");
    EXPECT_EQ(holders.at("asm"), "the keyword asm of GNU C");
    EXPECT_EQ(holders.at("EOF"), "the macro EOF of the C library's <stdio.h>");
    EXPECT_EQ(holders.at("NULL"), "the macro NULL of the C library's <stddef.h>");
    EXPECT_EQ(holders.at("L1_API_H"), "the header guard L1_API_H of the installation's header share/include/L1_api.h");
    EXPECT_EQ(holders.at("L1_TaskID"), "the type L1_TaskID of the installation's header share/include/L1_api.h");
    EXPECT_EQ(holders.at("L1_OK"), "the enumerator L1_OK of the installation's header share/include/L1_api.h");
    EXPECT_EQ(holders.at("L1_PutPacket"), "the function L1_PutPacket of the installation's header share/include/L1_api.h");
    EXPECT_EQ(holders.at("L1_NO_WAIT"), "the macro L1_NO_WAIT of the installation's header share/include/L1_api.h");
    for (const char* parameterOrFunction : {"hub", "timeout", "events", "exit", "malloc", "time"})
        EXPECT_EQ(holders.count(parameterOrFunction), 0u) << parameterOrFunction;
}

} // namespace

namespace {

// A compile of a node's source in which a second node's name is a macro already (a
// name that no list holds: a header of the project, the command line) stops at the
// node-data header instead of giving the node that other node's id.
TEST(NodeDataHeader, StopsACompileInWhichTwoNodeNamesAreMacros)
{
    GeneratedProject project(fixture::system(fixture::node("Alpha", fixture::driver()) + fixture::node("Beta", fixture::driver())
                                             + link("Alpha", "p", "Beta", "p")));
    ASSERT_EQ(project.result().exitCode, 0) << project.result().err;
    ASSERT_EQ(runProgram("/usr/bin/make", {"-C", "Output", "all"}, project.dir()).exitCode, 0);
    std::ofstream(project.dir() / "check.c") << "#include \"L1_api.h\"\nint id = L1_PRESENT_NODE_ID;\n";
    const std::vector<std::string> compile = {"-c", "check.c", "-o", "check.o", "-I", "Output/include",
                                              "-I", std::string(SAMPLE_RTOS_DIR) + "/share/include", "-DAlpha"};
    EXPECT_EQ(runProgram("/usr/bin/cc", compile, project.dir()).exitCode, 0);
    std::vector<std::string> twoMacros = compile;
    twoMacros.push_back("-DBeta");
    const ProgramResult stopped = runProgram("/usr/bin/cc", twoMacros, project.dir());
    EXPECT_NE(stopped.exitCode, 0);
    EXPECT_NE(stopped.err.find("#error \"Beta is a macro, and so is the name of a node before it"), std::string::npos)
        << stopped.err;
}

} // namespace
