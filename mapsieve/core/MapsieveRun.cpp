#include "core/MapsieveRun.h"

#include "core/CommandLine.h"
#include "core/LayoutReport.h"
#include "core/NMFileParser.h"
#include "core/SectionTables.h"
#include "core/SectionsXML.h"
#include "core/SectionsXML2.h"
#include "core/Settings.h"
#include "core/TextCharacters.h"

#include <iostream>
#include <memory>

namespace {

// An empty listing, or the listing of some other object, lays out nothing: the report
// of empty sections is then no result to rely on.
void warnOfNoSectionSymbols(const std::string& mapFileName)
{
    std::cerr << "Warning: no section symbols (such as _ZQ_DATA_SHARED_START) found in "
              << visibleText(mapFileName) << "; every section is reported as empty" << std::endl;
}

// The sections that the version lays out, each whose END symbol lies below its START
// named; true when there is none.
bool boundsInOrder(const SectionTables& tables, LayoutReport& report, unsigned long long version)
{
    bool inOrder = report.boundsInOrder(tables.shared);
    if (version == 1) {
        for (const auto& [id, task] : tables.tasks)
            inOrder = report.boundsInOrder(id, task) && inOrder;
        return inOrder;
    }
    for (const auto* regions : {&tables.dataRegions, &tables.bssRegions})
        for (const auto& entry : *regions)
            inOrder = report.boundsInOrder(entry.second) && inOrder;
    return inOrder;
}

// Reports each task; writes format 1 when an output file is named.
bool finishFormat1(SectionTables& tables, LayoutReport& report, const std::string& outputFileName)
{
    for (auto& [id, task] : tables.tasks) {
        task.calculate();
        report.printTask(id, task);
    }
    if (outputFileName.empty())
        return true;
    auto writer = std::make_unique<SectionsXML>();
    return writer->save(&tables.shared, &tables.tasks);
}

// Reports each data region, then each bss region; writes format 2 when an output file
// is named.
bool finishFormat2(SectionTables& tables, LayoutReport& report, const std::string& outputFileName)
{
    for (auto* regions : {&tables.dataRegions, &tables.bssRegions}) {
        for (auto& entry : *regions) {
            entry.second.calculate();
            report.printRegion(entry.second);
        }
    }
    if (outputFileName.empty())
        return true;
    auto writer = std::make_unique<SectionsXML2>();
    return writer->save(&tables.shared, &tables.dataRegions, &tables.bssRegions);
}

} // namespace

int runMapsieve(int argc, const char* const* argv)
{
    std::cout << "Mapsieve v. " << mapsieveVersion << "\n";
    if (!scanCommandLine(argc, argv))
        return 1;
    const Settings* settings = Settings::instance();
    if (settings->getMapFileName().empty()) {
        std::cerr << "Please specify file produced by nm tool\n";
        usage();
        return 1;
    }

    auto parser = std::make_unique<NMFileParser>();
    if (!parser->parse(settings->getMapFileName()))
        return 1;
    SectionTables tables;
    if (tables.classify(parser->symbols()) == 0)
        warnOfNoSectionSymbols(settings->getMapFileName());
    parser.reset();   // the symbol table is done with; its memory serves the XML document

    LayoutReport report(std::cout, std::cerr, settings->getMaxSectionSize());
    if (!boundsInOrder(tables, report, settings->getVersion()))
        return 1;
    tables.shared.calculate();
    report.printShared(tables.shared);
    const bool finished = settings->getVersion() == 1
        ? finishFormat1(tables, report, settings->getOutputFileName())
        : finishFormat2(tables, report, settings->getOutputFileName());
    return finished ? 0 : 1;
}
