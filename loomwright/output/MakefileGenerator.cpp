#include "output/MakefileGenerator.h"

#include "model/ApplicationParser.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "model/ProjectUtils.h"
#include "model/TarnixProject.h"
#include "output/StagedOutputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace {

const char* const nodeIdSizeBlock =
    "#if (L1_GLOBALID_SIZE == 8)\n"
    "#define L1_NODE_ID_SIZE 0\n"
    "#elif (L1_GLOBALID_SIZE == 16)\n"
    "#ifdef L1_WIDEIDS\n"
    "#ifdef MP\n"
    "#error \"MP and use of wide ids require L1_GLOBALID_SIZE of >= 32\"\n"
    "#else\n"
    "#define L1_NODE_ID_SIZE 0\n"
    "#endif /* MP */\n"
    "#else /* L1_WIDEIDS */\n"
    "#define L1_NODE_ID_SIZE 8\n"
    "#endif /* L1_WIDEIDS */\n"
    "#elif (L1_GLOBALID_SIZE == 32)\n"
    "#ifdef L1_WIDEIDS\n"
    "#define L1_NODE_ID_SIZE 16\n"
    "#else\n"
    "#define L1_NODE_ID_SIZE 8  \n"
    "#endif /* L1_WIDEIDS */\n"
    "#endif /* L1_GLOBALID_SIZE == 8, 16, 32 */\n";

// What the Makefile lists, in its order: the nodes outside node groups, the
// virtual nodes, then the node groups.
struct MakeEntry
{
    std::string name;
    const Node* node;
    const NodeGroup* group;
};

std::vector<MakeEntry> makeEntries(const ApplicationParser& application)
{
    std::vector<MakeEntry> entries;
    for (const auto& node : application.nodes())
        if (!node->isNodeGroupMember())
            entries.push_back({node->getProperty("name"), node.get(), nullptr});
    for (const auto& node : application.virtualNodes())
        entries.push_back({node->getProperty("name"), node.get(), nullptr});
    for (const auto& group : application.nodeGroups())
        entries.push_back({group->getProperty("name"), nullptr, group.get()});
    return entries;
}

// The installation folder stands in Makefile recipes that the shell runs: a
// character that make or the shell would read as syntax ends the run.
void requireMakeSafePath(const std::string& path)
{
    const auto safe = [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    };
    if (!std::all_of(path.begin(), path.end(), safe))
        throw FatalError(FatalError::StandardError,
                         "ERROR: The RTOS folder " + path
                             + " holds characters that a Makefile cannot carry\n");
}

// Refuses every target but `clean` and `stop` while the incomplete-mark is there,
// with the note that the mark holds (which make does not expand).
void writeIncompleteGuard(std::ostream& out)
{
    const std::string mark = MakefileGenerator::incompleteMarkName;
    out << "\nifneq ($(wildcard " << mark << "),)\n"
        << "ifneq ($(filter-out clean stop,$(or $(MAKECMDGOALS),all)),)\n"
        << "$(error $(shell cat " << mark << "))\n"
        << "endif\nendif\n";
}

} // namespace

const char* const MakefileGenerator::incompleteMarkName = ".incomplete";

MakefileGenerator::MakefileGenerator(TarnixProject* project, StagedOutputs& outputs)
    : m_project(project), m_outputs(outputs)
{
}

void MakefileGenerator::writeTextFile(const std::string& relative,
                                      const std::function<void(std::ostream&)>& write)
{
    std::ostringstream text;
    write(text);
    m_outputs.add(outputPath(relative), text.str());
}

std::string MakefileGenerator::outputPath(const std::string& relative) const
{
    return m_project->projectDir() + "Output" + (relative.empty() ? "" : "/" + relative);
}

void MakefileGenerator::generateMakefile()
{
    m_outputs.createDir(outputPath(""));
    const std::string rtosDir = resolvedRtosDir();
    requireMakeSafePath(rtosDir);
    m_project->getApplication()->setProperty("rtosDir", rtosDir);
    writeTextFile("Makefile", [&](std::ostream& out) { writeMakefile(out, rtosDir); });
}

// An installation folder that does not resolve, or that is no folder, ends the run
// with an empty Makefile in place of the last run's.
std::string MakefileGenerator::resolvedRtosDir()
{
    try {
        return ProjectUtils::absoluteFolderPath(m_project->getApplication()->getProperty("rtosDir"));
    } catch (const FatalError&) {
        writeTextFile("Makefile", [](std::ostream&) {});
        m_outputs.commit();
        throw;
    }
}

void MakefileGenerator::writeMakefile(std::ostream& out, const std::string& rtosDir)
{
    const Flavour& flavour = m_project->flavour();
    const std::vector<MakeEntry> entries = makeEntries(*m_project->getApplication());
    out << ProjectUtils::toolInformation(flavour);
    out << "MKDIR =mkdir\nRMDIR =rm -rf\nCD    =cd\nCHAIN =;\n\n";
    out << (flavour.xsltprocArguments ? "XALAN=xsltproc\n" : "XALAN=$(QEL_PLATFORM_DIR)/bin/Xalan\n");
    out << "QEL_PLATFORM_DIR=" << ProjectUtils::toUnixSeparator(rtosDir) << "\n";
    out << "NODES=";
    for (const MakeEntry& entry : entries)
        out << entry.name << " ";
    out << "\nBUILD_NODES=$(foreach n,$(NODES),build$(n))\n"
           "GENERATE_NODES=$(foreach n,$(NODES),generate$(n))\n\nall: ";
    for (const MakeEntry& entry : entries)
        out << "createMk" << entry.name << " ";
    out << "$(GENERATE_NODES) $(BUILD_NODES)\n\nbuild: $(BUILD_NODES)\n\n";
    for (const MakeEntry& entry : entries) {
        if (entry.group)
            generateNodeGroup(*entry.group, out);
        else
            generateDirectory(*entry.node, out);
    }
    writeGenerateRules(out);
    writeIncompleteGuard(out);
}

void MakefileGenerator::writeGenerateRules(std::ostream& out) const
{
    out << "$(GENERATE_NODES): force\n";
    if (m_project->flavour().xsltprocArguments) {
        out << "\t$(XALAN) -o include/L1_nodes_data.ads "
               "$(QEL_PLATFORM_DIR)/share/XSLT/L1_nodes_data_ads.xslt L1_nodes_data.xml\n"
               "\t$(XALAN) -o include/L1_nodes_data.h   "
               "$(QEL_PLATFORM_DIR)/share/XSLT/L1_nodes_data_h.xslt L1_nodes_data.xml\n";
    } else {
        for (const char* suffix : {"ads", "adb", "h"})
            out << "\t$(XALAN) -o include/L1_nodes_data." << suffix
                << " L1_nodes_data.xml $(QEL_PLATFORM_DIR)/share/XSLT/L1_nodes_data_" << suffix
                << ".xslt\n";
    }
    // The node's name is what follows the word: a name that itself holds
    // "generate" or "build" must keep it.
    out << "\t$(MAKE) -C $(patsubst generate%,%,$@) generate\n\n"
           "$(BUILD_NODES): force\n"
           "\t$(MAKE) -C $(patsubst build%,%,$@) build\n\n"
           "force:\nnode_run:\n\nrun:\n\t$(MAKE) -j node_run\n\n";
    writeCleanRule(out);
    out << "stop:\n";
}

// `clean` runs in the folder that `Output` names, which may be a link's target of
// any name: it removes what the folder holds (links in it go, not what they name).
// It first makes sure that this Makefile is the one in the folder it empties, so
// that `make -f Output/Makefile clean` from elsewhere removes nothing.
// The folder itself goes too when `Output` is the folder, not a link to it, and
// only when `..` still holds it as `Output`.
void MakefileGenerator::writeCleanRule(std::ostream& out) const
{
    out << "clean:\n"
           "\t@[ ./Makefile -ef '$(firstword $(MAKEFILE_LIST))' ] || "
           "{ echo 'clean: run make in the folder of this Makefile' >&2; exit 1; }\n"
           "\trm -rf ./* ./.[!.]* ./..?*\n";
    struct stat info;
    const bool linked = ::lstat(outputPath("").c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (!linked)
        out << "\tif [ ../Output -ef . ]; then rmdir ../Output; fi\n";
}

void MakefileGenerator::generateDirectory(const Node& node, std::ostream& out)
{
    const std::string name = node.getProperty("name");
    m_outputs.createDir(outputPath(name));
    if (m_project->flavour().buildFolders)
        m_outputs.createDir(outputPath(name + "/Build"));
    writeCreateMkRule(out, name, node.getProperty("platform"), node.getProperty("csp"));
}

void MakefileGenerator::generateNodeGroup(const NodeGroup& group, std::ostream& out)
{
    const std::string name = group.getProperty("name");
    m_outputs.createDir(outputPath(name));
    m_outputs.createDir(outputPath(name + "/nodes"));
    for (const Node* member : group.getNodes())
        m_outputs.createDir(outputPath(name + "/nodes/" + member->getProperty("name")));
    writeCreateMkRule(out, name, group.getProperty("platform"), group.getProperty("csp"));
}

void MakefileGenerator::writeCreateMkRule(std::ostream& out, const std::string& name,
                                          const std::string& platform,
                                          const std::string& csp) const
{
    const std::string stylesheet = "$(QEL_PLATFORM_DIR)/" + platform + "/XSLT/"
        + (csp.empty() ? std::string() : "bsp/" + csp + "/") + "Makefile.xslt";
    const std::string document = name + "/tmp" + name + ".xml";
    out << "createMk" << name << ": force\n\t$(XALAN) -o " << name << "/Makefile ";
    if (m_project->flavour().xsltprocArguments)
        out << stylesheet << " " << document << "\n\n";
    else
        out << document << " " << stylesheet << "\n\n";
}

void MakefileGenerator::generateIds()
{
    m_outputs.createDir(outputPath("include"));
    writeTextFile("include/L1_nodes_data.h", [this](std::ostream& out) { writeNodeIds(out); });
}

void MakefileGenerator::writeNodeIds(std::ostream& out) const
{
    out << "/* Generated by Loomwright tool v. " << m_project->flavour().version << "\n"
        << "   for Target WIN32 " << ProjectUtils::getTime() << "*/\n\n"
        << nodeIdSizeBlock;
    int id = 0;
    for (const auto& node : m_project->getApplication()->nodes()) {
        const std::string name = node->getProperty("name");
        if (node->getProperty("platform") == "xmos") {
            out << "#define " << name << "_core0_NODE_ID " << id << "\n"
                << "#include \"L1_" << name << "_core0_data.h\"\n"
                << "/* " << name << "_core0*/\n";
        } else {
            out << "#define " << name << "_NODE_ID " << id << "\n"
                << "#include \"L1_" << name << "_data.h\"\n"
                << "#ifdef " << name << "\n"
                << "#define L1_PRESENT_NODE_ID " << name << "_NODE_ID\n"
                << "#endif /* " << name << "*/\n";
        }
        ++id;
    }
}
