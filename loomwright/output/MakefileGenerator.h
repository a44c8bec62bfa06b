#pragma once

#include <ostream>
#include <string>

class ApplicationParser;
class Node;
class NodeGroup;
class TarnixProject;

// Lays out the output folder tree and writes `Output/Makefile` and
// `Output/include/L1_nodes_data.h`. `generateMakefile` also stores the resolved
// absolute `rtosDir` back into the loader, for the XML outputs written later.
class MakefileGenerator
{
public:
    explicit MakefileGenerator(TarnixProject* project);

    void generateMakefile();
    void generateIds();

private:
    void writeMakefile(std::ostream& out, const std::string& rtosDir);
    void writeGenerateRules(std::ostream& out) const;
    void generateDirectory(const Node& node, std::ostream& out);
    void generateNodeGroup(const NodeGroup& group, std::ostream& out);
    void writeCreateMkRule(std::ostream& out, const std::string& name,
                           const std::string& platform, const std::string& csp) const;
    void writeNodeIds(std::ostream& out) const;
    std::string outputPath(const std::string& relative) const;

    TarnixProject* m_project;
};
