/*
 * Takes one run from the command line to the written outputs. runLoomwright handles the options
 * and insists on exactly one project file; generate then sets up the project and its application,
 * and writes the outputs only after the checks have passed. A FatalError thrown on the way is
 * reported in one place and gives exit code 1.
 */
#include "model/CommandLine.h"

#include "model/ApplicationParser.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "output/OutputRun.h"
#include "model/ProjectUtils.h"
#include "model/TarnixProject.h"
#include "cgcore/XercesSession.h"
#include "cgcore/ShownText.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

const char* const schemaFileName = "System.xsd";

void usage(const Flavour& flavour)
{
    std::cout << "\nUsage:\n\tLoomwright-" << flavour.platformWord << " [options] <XML file>\n\tv. "
              << flavour.version << "\n\nOptions:\n\t--help\t\t\tShow this help.\n";
}

// Loads and checks the system of one project file; false when a check fails.
int generate(const Flavour& flavour, const std::string& programName,
             const std::string& projectArgument)
{
    const std::string projectFile = ProjectUtils::absolutePath(projectArgument);
    // Declared before the project and the application so that it outlives both: locals are
    // destroyed in reverse order.
    XercesSession xml;
    auto project = std::make_unique<TarnixProject>(programName, projectFile, flavour);
    std::cout << "Loomwright: Starting to analyze the system.\n";
    const std::string systemFile =
        ProjectUtils::absolutePath(project->projectDir() + project->topologyRelativePath());
    const std::string schemaFile =
        ProjectUtils::absolutePath(project->generatorDir()) + "/" + schemaFileName;
    auto application = std::make_unique<ApplicationParser>(project.get(), systemFile, schemaFile);
    if (!application->isValid())
        return 1;
    application->requireDistinctGeneratedNames();
    if (application->isMultiNode()) {
        // The visit has to come before the comparison, which reads the boot path count it leaves
        // behind. With 4 nodes and 3 boot paths the run ends here, before anything is written.
        application->visitNode(0);
        if (application->nodeCount() != application->bootPathCount()) {
            std::cerr << systemFile << ":0: error: Some nodes are not connected\n";
            usage(flavour);
            return 1;
        }
    }
    writeOutputs(project.get(), projectFile);
    return 0;
}

} // namespace

int runLoomwright(const Flavour& flavour, int argc, char** argv)
{
    std::cout << "Code generators tools v. " << flavour.version << "\n";
    if (argc < 1) {
        usage(flavour);
        return 1;
    }
    int i = 1;
    // Options must stand before the project file, as the first argument without a dash ends the
    // loop.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::string(argv[i]) == "--help") {
            usage(flavour);
            return 1;
        }
        std::cerr << "Unknown option '" << shown(argv[i]) << "', ignoring it.\n" << std::endl;
    }
    // One argument must be left over: with one unknown option and one file, argc is 3 and i is 2,
    // which passes.
    if (argc != i + 1) {
        usage(flavour);
        return 1;
    }
    try {
        return generate(flavour, argv[0], argv[i]);
    } catch (const FatalError& error) {
        // Puts the progress text out first, so that it comes before the error report.
        std::cout.flush();
        error.report(std::cout, std::cerr);
        return 1;
    }
}
