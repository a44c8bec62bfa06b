#include "OutputRun.h"

#include "MakefileGenerator.h"
#include "XMLCreator.h"

void writeOutputs(TarnixProject* project)
{
    MakefileGenerator makefile(project);
    makefile.generateMakefile();
    makefile.generateIds();
    XMLCreator(project).createXMLFiles();
    L1NodesDataXmlCreator(project).createXMLFile();
}
