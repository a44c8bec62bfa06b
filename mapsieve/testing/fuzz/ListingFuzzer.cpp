// Feeds arbitrary bytes to a whole Mapsieve run as its nm listing. The first byte picks
// the run's options (bit 0: format 1 or 2; bits 1 and 2: one of four minimum and maximum
// section sizes; the seeds begin with "1", format 2 with the defaults), the rest is the
// listing; an earlier linker-instruction file stands
// where the run writes its own. Refusals are expected; crashes, hangs, sanitizer
// findings are not, nor a refused run that touched the earlier file, nor a run that
// succeeds on a section it lays out whose END symbol lies below its START symbol.
#include "core/MapsieveRun.h"
#include "core/NMFileParser.h"
#include "core/SectionTables.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string folder;
std::string listingPath;
std::string layoutPath;
const std::string earlierLayout = "an earlier layout that a refused run must leave alone\n";

struct SizeBounds
{
    const char* min;
    const char* max;
};

const SizeBounds sizeBounds[] = {{"32", "0x80000000"}, {"1", "64"}, {"48", "0x1000"}, {"64", "64"}};

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool endsBelowStart(const MemorySection& section)
{
    return section.end != 0 && section.end < section.start;
}

// Whether any section that the format lays out ends below its start, read from the
// listing the run was given.
bool listingHasBackwardSection(bool format1)
{
    NMFileParser parser;
    if (!parser.parse(listingPath))
        return false;
    SectionTables tables;
    tables.classify(parser.symbols());
    bool backwards = endsBelowStart(tables.shared.data) || endsBelowStart(tables.shared.bss)
        || endsBelowStart(tables.shared.code);
    if (format1) {
        for (const auto& entry : tables.tasks)
            backwards = backwards || endsBelowStart(entry.second.data) || endsBelowStart(entry.second.bss);
    } else {
        for (const auto* regions : {&tables.dataRegions, &tables.bssRegions})
            for (const auto& entry : *regions)
                backwards = backwards || endsBelowStart(entry.second);
    }
    return backwards;
}

void removeFolder()
{
    std::filesystem::remove_all(folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char made[] = "/tmp/mapsieve-fuzz-XXXXXX";
    if (!mkdtemp(made))
        std::abort();
    folder = made;
    listingPath = folder + "/listing.nm";
    layoutPath = folder + "/layout.xml";
    std::atexit(removeFolder);
    // The report and the messages of every run are no finding.
    std::cout.setstate(std::ios::badbit);
    std::cerr.setstate(std::ios::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool format1 = (data[0] & 1) == 0;
    const SizeBounds& bounds = sizeBounds[(data[0] >> 1) & 3];
    writeFile(listingPath, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    writeFile(layoutPath, earlierLayout);
    const char* const argv[] = {"Mapsieve",  "-v", format1 ? "1" : "2", "-min", bounds.min,
                                "-max",      bounds.max, "-m",          listingPath.c_str(),
                                "-o",        layoutPath.c_str()};
    const int exitCode = runMapsieve(static_cast<int>(std::size(argv)), argv);
    const std::string written = readFile(layoutPath);
    if (exitCode != 0 && written != earlierLayout)
        std::abort();
    if (exitCode == 0 && (written.rfind("<?xml", 0) != 0 || listingHasBackwardSection(format1)))
        std::abort();
    return 0;
}
