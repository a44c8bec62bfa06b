#include "output/OutputRun.h"

#include "output/MakefileGenerator.h"
#include "output/StagedOutputs.h"
#include "output/XMLCreator.h"

void writeOutputs(TarnixProject* project)
{
    StagedOutputs outputs;
    MakefileGenerator makefile(project, outputs);
    makefile.generateMakefile();
    makefile.generateIds();
    XMLCreator(project, outputs).createXMLFiles();
    L1NodesDataXmlCreator(project, outputs).createXMLFile();
    outputs.commit();
}
