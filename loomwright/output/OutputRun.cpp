#include "output/OutputRun.h"

#include "output/MakefileGenerator.h"
#include "output/XMLCreator.h"

void writeOutputs(TarnixProject* project)
{
    MakefileGenerator makefile(project);
    makefile.generateMakefile();
    makefile.generateIds();
    XMLCreator(project).createXMLFiles();
    L1NodesDataXmlCreator(project).createXMLFile();
}
