// Runs the generator's phases, outputs included, on chain, ring, star, grid and
// full-mesh systems of 10 to 1,000 nodes and prints the processor time of each
// phase and the peak memory. Each system runs in a child process of its own, so the peak
// memory is that system's. Doubling the nodes of a sparse system should cost at
// most about four times as much (a routing table of N entries on each of N nodes).
//
// Usage: loomwright_outputs_bench [largest node count, default 1000]
//        [largest full mesh, default 200: its links grow with the square of N]
//        [only the topology of that name, e.g. ring, default all]

#include "model/ApplicationParser.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "output/MakefileGenerator.h"
#include "model/TarnixProject.h"
#include "output/XMLCreator.h"
#include "cgcore/XercesSession.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Links = std::vector<std::pair<int, int>>;

struct Topology
{
    const char* name;
    std::function<Links(int nodes)> links;
};

Links chain(int n)
{
    Links links;
    for (int i = 0; i + 1 < n; ++i)
        links.emplace_back(i, i + 1);
    return links;
}

Links ring(int n)
{
    Links links = chain(n);
    if (n > 2)
        links.emplace_back(n - 1, 0);
    return links;
}

Links star(int n)
{
    Links links;
    for (int i = 1; i < n; ++i)
        links.emplace_back(0, i);
    return links;
}

// A square grid of the nearest square number of nodes.
Links grid(int n)
{
    const int side = static_cast<int>(std::lround(std::sqrt(n)));
    Links links;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const int node = row * side + column;
            if (column + 1 < side)
                links.emplace_back(node, node + 1);
            if (row + 1 < side)
                links.emplace_back(node, node + side);
        }
    return links;
}

Links mesh(int n)
{
    Links links;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            links.emplace_back(a, b);
    return links;
}

// Every topology joins all its nodes.
int nodeCount(const Links& links)
{
    int count = 1;
    for (const auto& [a, b] : links)
        count = std::max(count, std::max(a, b) + 1);
    return count;
}

// Every node has one UART driver with a port per link, named after the node at
// the other end.
std::string systemDescription(int nodes, const Links& links, const fs::path& rtosDir)
{
    std::vector<std::vector<int>> neighbours(nodes);
    for (const auto& [a, b] : links) {
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<system rtosDir=\"" << rtosDir.string()
        << "\" version=\"1.8.0\">\n";
    for (int i = 0; i < nodes; ++i) {
        xml << "    <node name=\"n" << i << "\" type=\"posix32\">\n"
            << "        <rxPacketPoolSize value=\"4\"/>\n        <kernelPacketPoolSize value=\"4\"/>\n"
            << "        <task name=\"worker\"/>\n        <fifo name=\"queue\"/>\n"
            << "        <deviceDriver name=\"d\" type=\"UART\">\n"
            << "            <structure label=\"cfg\" type=\"UartCfg\"/>\n"
            << "            <task name=\"txTask\"/>\n";
        for (int other : neighbours[i])
            xml << "            <linkPort name=\"to" << other << "\" type=\"uart\"/>\n";
        xml << "        </deviceDriver>\n    </node>\n";
    }
    for (const auto& [a, b] : links)
        xml << "    <netLink source=\"n" << a << "\" sourcePort=\"to" << b << "\" target=\"n" << b
            << "\" targetPort=\"to" << a << "\" kind=\"bidirectional\"/>\n";
    xml << "</system>\n";
    return xml.str();
}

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
    std::ofstream(system) << systemDescription(nodes, links, dir);
    std::ofstream(project) << "<project systemRelativePath=\"bench.system\"/>\n";
    std::cout.setstate(std::ios::failbit); // the generator's progress lines

    XercesSession xml;
    PhaseClock clock;
    TarnixProject tarnix("loomwright_outputs_bench", project.string(), Flavour::posix32());
    std::unique_ptr<ApplicationParser> application;
    clock.phase("load", [&] {
        application = std::make_unique<ApplicationParser>(&tarnix, system.string(), SCHEMA_FILE);
    });
    clock.phase("check", [&] {
        if (!application->isValid())
            std::exit(1);
        application->visitNode(0);
    });
    clock.phase("makefile", [&] {
        MakefileGenerator makefile(&tarnix);
        makefile.generateMakefile();
        makefile.generateIds();
    });
    XMLCreator definitions(&tarnix);
    clock.phase("routing", [&] { definitions.completeModel(); });
    clock.phase("definitions", [&] { definitions.writeDefinitions(); });
    clock.phase("nodedata", [&] { L1NodesDataXmlCreator(&tarnix).createXMLFile(); });
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf(" | total %.3f s of processor time, peak %ld MiB\n", clock.total(),
                usage.ru_maxrss / 1024);
}

// One system in a child process; the parent waits for it.
void measure(const Topology& topology, int requested)
{
    const Links links = topology.links(requested);
    const int nodes = nodeCount(links);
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
        {"chain", chain}, {"ring", ring}, {"star", star}, {"grid", grid}, {"mesh", mesh}};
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
