/*
 * Generates two variants of one ring-shaped project into a shared output folder and records the
 * result of each. The constructor writes and runs "old" before "new" and takes a masked snapshot
 * straight after each run, because the second run works on the same folder. Later snapshots from
 * outputs() can be compared with the recorded ones, since both go through the same masking.
 */
#include "TwoVersionProject.h"

#include "SystemFixtures.h"
#include "writes/StagedFile.h"

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With a count of 3 the links run N0 to N1, N1 to N2 and N2 back to N0, from port q to port p; the
// modulo closes the ring.
std::string ring(int count, const std::string& version)
{
    const std::string ports = "<linkPort name=\"p\" type=\"serial\"/><linkPort name=\"q\" type=\"serial\"/>";
    std::vector<std::string> nodes;
    std::string links;
    for (int i = 0; i < count; ++i) {
        const std::string name = "N" + std::to_string(i);
        // The pattern includes the closing bracket of the node's opening tag, so the csp attribute
        // lands there, while the driver's UART type does not match.
        nodes.push_back(replaceAll(fixture::node(name, "        <task name=\"" + version + "Task" + std::to_string(i)
                                                           + "\"/>\n" + fixture::driver("d", ports)),
                                   "type=\"posix32\">", "type=\"posix32\" csp=\"" + version + "\">"));
        links += fixture::link(name, "q", "N" + std::to_string((i + 1) % count), "p");
    }
    // Reversing after the loop changes the order of the nodes only; each keeps its number, its
    // task and its links.
    if (version == "new")
        std::reverse(nodes.begin(), nodes.end());
    std::string children;
    for (const std::string& node : nodes)
        children += node;
    return replaceAll(fixture::system(children + links), "/opt/rtos", SAMPLE_RTOS_DIR);
}

} // namespace

TwoVersionProject::TwoVersionProject(int nodes)
{
    for (const std::string version : {"old", "new"}) {
        writeProject(dir(), version, ring(nodes, version));
        const ProgramResult result = run(version);
        // A failed run ends the construction, so no object exists with an expected result missing.
        if (result.exitCode != 0)
            throw std::runtime_error("the " + version + " version does not generate: " + result.err);
        m_expected[version] = outputs();
    }
}

fs::path TwoVersionProject::projectFile(const std::string& version) const
{
    return dir() / (version + ".tnx");
}

fs::path TwoVersionProject::output(const std::string& relative) const
{
    return relative.empty() ? dir() / "Output" : dir() / "Output" / relative;
}

Outputs TwoVersionProject::outputs() const
{
    // The day may be padded with a space, as ctime writes it.
    static const std::regex time(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d\d:\d\d:\d\d \d{4})");
    // The generated files carry their time in their heading.
    const std::size_t heading = 200;
    Outputs outputs = snapshot(output());
    for (auto& entry : outputs) {
        std::string& text = entry.second;
        // Masking stops after the first 200 bytes, so a time-like text further down still counts
        // as a difference; the minimum keeps shorter contents in range.
        const std::size_t size = std::min(heading, text.size());
        text.replace(0, size, std::regex_replace(text.substr(0, size), time, "@TIME@"));
    }
    return outputs;
}

ProgramResult TwoVersionProject::run(const std::string& version) const
{
    return runProgram(generatorPath("posix32"), {projectFile(version).string()}, dir());
}

std::vector<std::string> temporaryFilesBelow(const fs::path& folder)
{
    std::vector<std::string> found;
    // The iterator throws when the folder does not exist, and its order is unspecified, so callers
    // should not rely on the order of the result.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (StagedFile::isTemporaryName(entry.path().filename().string()))
            found.push_back(fs::relative(entry.path(), folder).string());
    return found;
}

std::string stoppingGeneratorPath()
{
    return (binDir() / "Loomwright-posix32-stopping").string();
}
