// Runs the generator's phases, outputs included, on chain, ring, star, grid and
// full-mesh systems of 10 to 1,000 nodes and prints the processor time of each
// phase and the peak memory. Each system runs in a child process of its own, so the peak
// memory is that system's. Doubling the nodes of a sparse system should cost at
// most about four times as much (a routing table of N entries on each of N nodes).
//
// Usage: loomwright-outputs-bench [largest node count, default 1000]
//        [largest full mesh, default 200: its links grow with the square of N]
//        [only the topology of that name, e.g. ring, default all]

#include "model/ApplicationParser.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "output/MakefileGenerator.h"
#include "output/StagedOutputs.h"
#include "model/TarnixProject.h"
#include "output/XMLCreator.h"
#include "cgcore/XercesSession.h"
#include "SyntheticSystem.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using SyntheticSystem::Links;

struct Topology
{
    const char* name;
    std::function<Links(int nodes)> links;
};

// Processor time of this process, so that a busy machine does not count.
double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class PhaseClock
{
public:
    void phase(const char* name, const std::function<void()>& work)
    {
        const double start = cpuSeconds();
        work();
        const double seconds = cpuSeconds() - start;
        m_total += seconds;
        std::printf(" %s %.3f", name, seconds);
    }
    double total() const { return m_total; }

private:
    double m_total = 0;
};

void generate(const fs::path& dir, int nodes, const Links& links)
{
    const fs::path system = dir / "bench.system";
    const fs::path project = dir / "bench.tnx";
    SyntheticSystem::Shape shape;
    shape.nodes = nodes;
    shape.links = links;
    shape.tasksPerNode = 2;
    shape.rtosDir = dir.string();
    std::ofstream(system) << SyntheticSystem::description(shape);
    std::ofstream(project) << "<project systemRelativePath=\"bench.system\"/>\n";
    std::cout.setstate(std::ios::failbit); // the generator's progress lines

    XercesSession xml;
    PhaseClock clock;
    TarnixProject tarnix("loomwright-outputs-bench", project.string(), Flavour::posix32());
    std::unique_ptr<ApplicationParser> application;
    clock.phase("load", [&] {
        application = std::make_unique<ApplicationParser>(&tarnix, system.string(), SCHEMA_FILE);
    });
    clock.phase("check", [&] {
        if (!application->isValid())
            std::exit(1);
        application->visitNode(0);
    });
    StagedOutputs outputs;
    clock.phase("makefile", [&] {
        MakefileGenerator makefile(&tarnix, outputs);
        makefile.generateMakefile();
        makefile.generateIds();
    });
    XMLCreator definitions(&tarnix, outputs);
    clock.phase("routing", [&] { definitions.completeModel(); });
    clock.phase("definitions", [&] { definitions.writeDefinitions(); });
    clock.phase("nodedata", [&] { L1NodesDataXmlCreator(&tarnix, outputs).createXMLFile(); });
    clock.phase("commit", [&] { outputs.commit(); });
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf(" | total %.3f s of processor time, peak %ld MiB\n", clock.total(),
                usage.ru_maxrss / 1024);
}

// One system in a child process; the parent waits for it.
void measure(const Topology& topology, int requested)
{
    const Links links = topology.links(requested);
    const int nodes = SyntheticSystem::nodeCount(links);
    char pattern[] = "/tmp/loomwright-outputs-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return;
    std::printf("%-5s %5d nodes %6zu links:", topology.name, nodes, links.size());
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            generate(fs::canonical(pattern), nodes, links);
        } catch (const FatalError& error) {
            std::printf("\n%s", error.what());
            std::fflush(stdout);
            ::_exit(1);
        }
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  (the run failed)\n");
    fs::remove_all(pattern);
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int largestMesh = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string only = argc > 3 ? argv[3] : "";
    const Topology topologies[] = {
        {"chain", SyntheticSystem::chain}, {"ring", SyntheticSystem::ring}, {"star", SyntheticSystem::star},
        {"grid", SyntheticSystem::grid}, {"mesh", SyntheticSystem::mesh}};
    for (const Topology& topology : topologies) {
        if (!only.empty() && only != topology.name)
            continue;
        const int limit = std::string(topology.name) == "mesh" ? largestMesh : largest;
        for (int nodes : {10, 25, 50, 100, 200, 250, 500, 1000})
            if (nodes <= limit)
                measure(topology, nodes);
    }
    return 0;
}
