// Loads and checks generated systems of N nodes with three links each (node i links
// to i+1, i+2 and i+3, around a ring) and prints the time of each phase; doubling N
// should about double the times.
//
// Usage: loomwright-bench [N ...]   (default: 250 500 1000 2000)

#include "model/ApplicationParser.h"
#include "model/Flavour.h"
#include "model/TarnixProject.h"
#include "cgcore/XercesSession.h"
#include "SyntheticSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int linksPerNode = 3;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(int nodes, const fs::path& dir)
{
    const fs::path system = dir / "bench.system";
    const fs::path project = dir / "bench.tnx";
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = SyntheticSystem::ringOfNeighbours(nodes, linksPerNode);
    shape.rtosDir = "/opt/rtos";
    std::ofstream(system) << SyntheticSystem::description(shape);
    std::ofstream(project) << "<project systemRelativePath=\"bench.system\"/>\n";

    TarnixProject tarnix("loomwright-bench", project.string(), Flavour::posix32());
    auto start = std::chrono::steady_clock::now();
    ApplicationParser application(&tarnix, system.string(), SCHEMA_FILE);
    const double load = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const bool valid = application.isValid();
    const double check = secondsSince(start);
    start = std::chrono::steady_clock::now();
    application.visitNode(0);
    const double walk = secondsSince(start);
    std::printf("%6d nodes %6d links: parse+load %.3f s, checks %.3f s, walk %.4f s%s\n", nodes,
                int(shape.links.size()), load, check, walk,
                valid && application.bootPathCount() == nodes ? "" : "  (unexpected result)");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {250, 500, 1000, 2000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    char pattern[] = "/tmp/loomwright-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    XercesSession xml;
    for (int nodes : sizes)
        measure(nodes, pattern);
    fs::remove_all(pattern);
    return 0;
}
