/*
 * Turns a Shape into the XML text of a system and the text of its source files, and builds link
 * lists to put into a Shape. Nothing is written to disk here. The parts of the document refer to
 * each other by name, so the small naming helpers are shared: taskName() ties tasks, entry points,
 * group members and source texts together, and sourcePath() keeps the listed files equal to the
 * generated ones. Links are reduced to distinct pairs before anything is written from them.
 */
#include "SyntheticSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace SyntheticSystem {

namespace {

std::string taskName(int node, int task)
{
    return "n" + std::to_string(node) + "_t" + std::to_string(task);
}

// Each unordered pair once, in the order of its first appearance.
Links distinct(const Links &links)
{
    std::set<std::pair<int, int>> seen;
    Links result;
    for (const auto &[a, b] : links) {
        // Ordering the pair makes (2,1) and (1,2) the same key, while the result keeps the
        // direction given first. From (2,1), (1,2), (3,3) only (2,1) remains; a node linked to
        // itself is dropped.
        if (a != b && seen.insert({std::min(a, b), std::max(a, b)}).second)
            result.emplace_back(a, b);
    }
    return result;
}

// Expects links already made distinct, since a repeated pair would give a node two ports of the
// same name. Both ends of a link must be below shape.nodes, as they index the neighbour lists
// unchecked.
void writeNodes(std::ostream &xml, const Shape &shape, const Links &links)
{
    std::vector<std::vector<int>> neighbours(shape.nodes);
    for (const auto &[a, b] : links) {
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    for (int i = 0; i < shape.nodes; ++i) {
        xml << "    <node name=\"n" << i << "\" type=\"posix32\">\n"
            << "        <rxPacketPoolSize value=\"4\"/>\n        <kernelPacketPoolSize value=\"4\"/>\n";
        for (int t = 0; t < shape.tasksPerNode; ++t)
            xml << "        <task name=\"" << taskName(i, t) << "\"><entrypoint value=\"" << taskName(i, t)
                << "Body\"/></task>\n";
        xml << "        <deviceDriver type=\"UART\" name=\"d\">\n"
            << "            <task name=\"txTask\"><entrypoint value=\"L1_UartTxTask\"/></task>\n";
        // The port is named after the far node: link (0,1) gives n0 the port to1 and n1 the port
        // to0, the names that the netLink elements use.
        for (int other : neighbours[i])
            xml << "            <linkPort type=\"uart\" name=\"to" << other << "\"/>\n";
        xml << "        </deviceDriver>\n    </node>\n";
    }
}

// Odd tasks get Ada and even ones C, the same parity test as in sourceFiles(): node 1, task 3
// gives Source/n1/n1_t3.adb.
std::string sourcePath(int node, int task)
{
    return "Source/n" + std::to_string(node) + "/" + taskName(node, task) + (task % 2 ? ".adb" : ".c");
}

// The entry point names must match the values that writeNodes() gives the tasks, such as
// n0_t1Body, and the function names the n0_t1_main that the source texts define.
void writeBodies(std::ostream &xml, const Shape &shape)
{
    xml << "    <entryPoints>\n";
    for (int i = 0; i < shape.nodes; ++i) {
        for (int t = 0; t < shape.tasksPerNode; ++t) {
            xml << "        <entryPoint name=\"" << taskName(i, t) << "Body\" functionName=\"" << taskName(i, t)
                << "_main\" type=\"entrypoint\"";
            if (!shape.bodiesWithSources) {
                xml << "/>\n";
                continue;
            }
            xml << ">\n            <sourceFiles>\n                <sourceFile value=\"" << sourcePath(i, t)
                << "\"/>\n            </sourceFiles>\n        </entryPoint>\n";
        }
    }
    xml << "    </entryPoints>\n";
}

std::string cSource(const std::string &task, const std::string &next)
{
    return "/* Body of " + task + ". */\n#include \"L1_nodes_data.h\"\n\n"
           "#ifdef WIDE\nstatic long scale(long value)\n{\n    return value * 4;\n}\n"
           "#else\nstatic int scale(int value)\n{\n    return value * 2;\n}\n#endif\n\n"
           "void " + task + "_main(void *arguments)\n{\n    int value = 0;\n    (void)arguments;\n"
           "    for (;;) {\n        value = scale(value + 1);\n        L1_PutPacket(" + next + ", value);\n    }\n}\n";
}

// The two Scale procedures differ in their number of parameters, which makes them overloads; the C
// text has to put its two versions of scale in opposite branches instead.
std::string adaSource(const std::string &task, const std::string &next)
{
    return "-- Body of " + task + ".\npackage body " + task + "_Body is\n"
           "   procedure Scale (Value : in out Integer) is\n      Twice : Integer := 2;\n   begin\n"
           "      Value := Value * Twice;\n   end Scale;\n\n"
           "   procedure Scale (Value, Factor : in out Integer) is\n      Old : Integer := Value;\n   begin\n"
           "      Value := Old * Factor;\n   end Scale;\n\n"
           "   procedure " + task + "_main (Arguments : in Integer) is\n      Value : Integer := Arguments;\n"
           "   begin\n      Scale (Value);\n      L1.L1_PutPacket (" + next + ");\n   end " + task + "_main;\n"
           "end " + task + "_Body;\n";
}

// Without tasks there is no first task to name as a member, so no groups are written at all.
void writeMemoryGroups(std::ostream &xml, const Shape &shape)
{
    if (shape.memoryGroups <= 0 || shape.tasksPerNode <= 0)
        return;
    xml << "    <groups>\n";
    for (int g = 0; g < shape.memoryGroups; ++g) {
        xml << "        <group name=\"Group" << g << "\">\n";
        // Stepping by the number of groups deals the nodes out in turn: 5 nodes in 2 groups give
        // Group0 the nodes 0, 2, 4 and Group1 the nodes 1, 3. With more groups than nodes the last
        // ones stay empty.
        for (int i = g; i < shape.nodes; i += shape.memoryGroups)
            xml << "            <member name=\"" << taskName(i, 0) << "\"/>\n";
        xml << "        </group>\n";
    }
    xml << "    </groups>\n";
}

} // namespace

std::string description(const Shape &shape)
{
    // Reduced once for both uses, so that the ports in the nodes and the netLink elements come
    // from the same pairs.
    const Links links = distinct(shape.links);
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<system systemVersion=\"1.0\" rtosDir=\"" << shape.rtosDir
        << "\" version=\"1.8.0\">\n";
    writeNodes(xml, shape, links);
    for (const auto &[a, b] : links)
        xml << "    <netLink source=\"n" << a << "\" sourcePort=\"to" << b << "\" target=\"n" << b
            << "\" targetPort=\"to" << a << "\" kind=\"bidirectional\"/>\n";
    writeBodies(xml, shape);
    writeMemoryGroups(xml, shape);
    xml << "</system>\n";
    return xml.str();
}

std::vector<SourceFile> sourceFiles(const Shape &shape)
{
    std::vector<SourceFile> files;
    if (!shape.bodiesWithSources)
        return files;
    for (int i = 0; i < shape.nodes; ++i) {
        for (int t = 0; t < shape.tasksPerNode; ++t) {
            // The last task wraps to the first: of 3 tasks, task 2 names task 0, and a single task
            // names itself. With no tasks the loop body does not run, so the modulo never sees 0.
            const std::string next = taskName(i, (t + 1) % shape.tasksPerNode);
            files.push_back({sourcePath(i, t), t % 2 ? adaSource(taskName(i, t), next) : cSource(taskName(i, t), next)});
        }
    }
    return files;
}

Links chain(int n)
{
    Links links;
    // Written as i + 1 < n so that 0 or 1 nodes give no links; 4 nodes give (0,1), (1,2), (2,3).
    for (int i = 0; i + 1 < n; ++i)
        links.emplace_back(i, i + 1);
    return links;
}

Links ring(int n)
{
    Links links = chain(n);
    // With two nodes the closing link (1,0) would only repeat (0,1).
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

Links grid(int n)
{
    // The node count may differ from n: 10 rounds to a side of 3 and 9 nodes, 13 to a side of 4
    // and 16 nodes. Take Shape::nodes from nodeCount() rather than from n.
    const int side = static_cast<int>(std::lround(std::sqrt(n)));
    Links links;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const int node = row * side + column;
            // Linking only to the right and downwards yields each neighbouring pair once.
            if (column + 1 < side)
                links.emplace_back(node, node + 1);
            if (row + 1 < side)
                links.emplace_back(node, node + side);
        }
    }
    return links;
}

Links mesh(int n)
{
    Links links;
    for (int a = 0; a < n; ++a) {
        // Starting above a gives each pair once, n(n-1)/2 in all: 6 links for 4 nodes.
        for (int b = a + 1; b < n; ++b)
            links.emplace_back(a, b);
    }
    return links;
}

Links ringOfNeighbours(int n, int k)
{
    Links links;
    for (int i = 0; i < n; ++i) {
        for (int step = 1; step <= k; ++step)
            links.emplace_back(i, (i + step) % n);
    }
    // Steps that reach halfway round meet the same pair from both ends: for n = 4, k = 2, (0,2)
    // comes back as (2,0), leaving 6 of 8 links. A step of n would link a node to itself and is
    // dropped too.
    return distinct(links);
}

int nodeCount(const Links &links)
{
    // Counts up to the highest index, so (0,5) alone gives 6 although nodes 1 to 4 have no link.
    int count = 1;
    for (const auto &[a, b] : links)
        count = std::max(count, std::max(a, b) + 1);
    return count;
}

} // namespace SyntheticSystem
