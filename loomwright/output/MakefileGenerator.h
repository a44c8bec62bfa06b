#pragma once

#include <functional>
#include <ostream>
#include <string>

class ApplicationParser;
class Node;
class NodeGroup;
class StagedOutputs;
class TarnixProject;

// Lays out the output folder tree and writes `Output/Makefile` and
// `Output/include/L1_nodes_data.h` into the run's staged outputs. `generateMakefile`
// also stores the resolved absolute `rtosDir` back into the loader, for the XML
// outputs written later; when it cannot resolve it to a folder, it puts an empty
// Makefile in place before the run ends.
class MakefileGenerator
{
public:
    // The file in `Output/` that stands there while a run puts its files in place:
    // the Makefile builds nothing while it is there.
    static const char* const incompleteMarkName;

    MakefileGenerator(TarnixProject* project, StagedOutputs& outputs);

    void generateMakefile();
    void generateIds();

private:
    std::string resolvedRtosDir();
    void writeMakefile(std::ostream& out, const std::string& rtosDir);
    void writeGenerateRules(std::ostream& out) const;
    void writeCleanRule(std::ostream& out) const;
    void generateDirectory(const Node& node, std::ostream& out);
    void generateNodeGroup(const NodeGroup& group, std::ostream& out);
    void writeCreateMkRule(std::ostream& out, const std::string& name,
                           const std::string& platform, const std::string& csp) const;
    void writeNodeIds(std::ostream& out) const;
    std::string outputPath(const std::string& relative) const;

    void writeTextFile(const std::string& relative, const std::function<void(std::ostream&)>& write);

    TarnixProject* m_project;
    StagedOutputs& m_outputs;
};
