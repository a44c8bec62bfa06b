/*
 * Produces the outputs of one run in sequence: it locks the folder, lets the generators add their
 * files to one shared StagedOutputs, then commits them together.
 */
#include "output/OutputRun.h"

#include "model/Flavour.h"
#include "model/TarnixProject.h"
#include "output/MakefileGenerator.h"
#include "output/OutputLock.h"
#include "output/StagedOutputs.h"
#include "output/XMLCreator.h"

namespace {

// What the incomplete-mark tells whoever builds the outputs: what happened, and
// what completes them.
std::string incompleteNote(const TarnixProject& project, const std::string& projectFile)
{
    return "The outputs of " + projectFile
        + " are incomplete: a run of the generator was ended while it put them in place. "
          "Run the generator again to complete them: make all in "
        + project.projectDir() + " or Loomwright-" + project.flavour().platformWord + " "
        + projectFile + "\n";
}

} // namespace

void writeOutputs(TarnixProject* project, const std::string& projectFile)
{
    const std::string folder = project->projectDir() + "Output";
    // Declared before the staged outputs, so it is destroyed after them and the folder stays
    // locked until they are gone, also when an exception leaves the function.
    const OutputLock lock(folder);
    StagedOutputs outputs(folder + "/" + MakefileGenerator::incompleteMarkName,
                          incompleteNote(*project, projectFile));
    MakefileGenerator makefile(project, outputs);
    // Goes first because it stores the resolved rtosDir in the application for the XML written
    // below.
    makefile.generateMakefile();
    makefile.generateIds();
    XMLCreator(project, outputs).createXMLFiles();
    L1NodesDataXmlCreator(project, outputs).createXMLFile();
    outputs.commit();
}
