#pragma once

#include <string>
#include <utility>
#include <vector>

// Synthetic system descriptions for the benchmark programs of the designer's model
// and of the generator: nodes n0, n1, ... of the platform posix32, each with its
// tasks (and their bodies, which may list source files) and one UART driver with
// its transmit task and a port per link, named after the node at the other end;
// bidirectional links between the pairs of nodes; and memory groups that take the
// first task of every node in turn.
namespace SyntheticSystem {

using Links = std::vector<std::pair<int, int>>;

struct Shape
{
    int nodes = 0;
    // Pairs of node indices; a pair given twice (either way round) counts once.
    Links links;
    int tasksPerNode = 1;
    int memoryGroups = 0;
    // Source files listed by the body of every task: none, or one.
    bool bodiesWithSources = false;
    std::string rtosDir;
};

// One source file of a body, its path relative to the project folder.
struct SourceFile
{
    std::string path;
    std::string text;
};

// The document of the system.
std::string description(const Shape &shape);
// The files the bodies list: Source/n<i>/n<i>_t<j>.c for even tasks, .adb for
// odd ones, each defining the entry point, which calls the next task's hub-style
// name, and overloads of a helper (a C one in both branches of a conditional).
std::vector<SourceFile> sourceFiles(const Shape &shape);

// Topologies of n nodes: i to i+1; the chain closed; 0 to every other node; a
// square grid of the nearest square number of nodes; every node to every other
// node; and i to i+1, ..., i+k around a ring.
Links chain(int n);
Links ring(int n);
Links star(int n);
Links grid(int n);
Links mesh(int n);
Links ringOfNeighbours(int n, int k);
// The number of nodes that the links join (at least 1).
int nodeCount(const Links &links);

} // namespace SyntheticSystem
