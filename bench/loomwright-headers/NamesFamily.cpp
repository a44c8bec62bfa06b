// Runs the healthy family of the installation's names through the generators of this
// build and of the build before, side by side, and counts the members whose runs
// differ: the exit code, what is printed and every file written must be the same,
// but for the time stamps of the generated files.
//
// The family: random systems (SyntheticSystem) in both flavours; realistic names of
// nodes, tasks, hubs and node groups; and every name that the build knows before any
// generated file (keywords, the compiler's and the C library's macros, the sample
// installation's names) in every role that a name can take, each refused as before.
//
// Usage: loomwright-headers-names-family-bench <folder of the generators of the build before>
//                                [random systems, default 80]

#include "SyntheticSystem.h"
#include "SystemFixtures.h"
#include "model/InstallationNames.h"
#include "model/ReservedNames.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run
{
    int exitCode = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;

    bool operator==(const Run& other) const
    {
        return exitCode == other.exitCode && out == other.out && err == other.err && files == other.files;
    }
};

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string masked(const std::string& text)
{
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(text, time, "@TIME@");
}

Run run(const std::string& generator, const fs::path& project)
{
    fs::remove_all(project / "Output");
    const fs::path out = project / "out.txt";
    const fs::path err = project / "err.txt";
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(project.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout)
            || !std::freopen(err.c_str(), "w", stderr))
            ::_exit(127);
        ::execl(generator.c_str(), generator.c_str(), "p.tnx", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Run result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = masked(readText(out));
    result.err = masked(readText(err));
    if (fs::exists(project / "Output"))
        for (const auto& entry : fs::recursive_directory_iterator(project / "Output"))
            result.files[fs::relative(entry.path(), project).string()] =
                entry.is_regular_file() ? masked(readText(entry.path())) : "<folder>";
    return result;
}

class Family
{
public:
    Family(std::string before, std::string after)
        : m_before(std::move(before))
        , m_after(std::move(after))
    {
        char pattern[] = "/tmp/names-family-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~Family() { fs::remove_all(m_dir); }

    // Runs the member in both builds; whether they agree.
    bool same(const std::string& flavour, const std::string& systemXml, const std::string& title)
    {
        fs::create_directories(m_dir / "Configuration");
        std::ofstream(m_dir / "p.tnx") << "<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/p.system\"/>\n";
        std::ofstream(m_dir / "Configuration" / "p.system") << systemXml;
        const Run before = run(m_before + "/Loomwright-" + flavour, m_dir);
        const Run after = run(m_after + "/Loomwright-" + flavour, m_dir);
        ++m_runs;
        m_refused += after.exitCode != 0;
        if (before == after)
            return true;
        ++m_differing;
        std::printf("  differs: %s (%s): exit %d and %d\n    before: %s    after:  %s", title.c_str(),
                    flavour.c_str(), before.exitCode, after.exitCode, before.err.c_str(), after.err.c_str());
        return false;
    }

    void report(const char* family)
    {
        std::printf("%s: %d runs, %d the same in both builds, %d differing; %d refused\n", family, m_runs,
                    m_runs - m_differing, m_differing, m_refused);
        m_runs = m_differing = m_refused = 0;
    }

private:
    std::string m_before;
    std::string m_after;
    fs::path m_dir;
    int m_runs = 0;
    int m_differing = 0;
    int m_refused = 0;
};

std::string withSampleInstallation(std::string xml)
{
    for (std::size_t at; (at = xml.find("/opt/rtos")) != std::string::npos;)
        xml.replace(at, 9, RTOS_DIR);
    return xml;
}

void randomSystems(Family& family, int count)
{
    std::mt19937 random(20261217);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < count; ++i) {
        SyntheticSystem::Shape shape;
        const int nodes = pick(1, 7);
        const std::vector<SyntheticSystem::Links> topologies = {
            SyntheticSystem::chain(nodes), SyntheticSystem::ring(nodes), SyntheticSystem::star(nodes),
            SyntheticSystem::mesh(nodes)};
        shape.links = topologies[pick(0, 3)];
        shape.nodes = SyntheticSystem::nodeCount(shape.links);
        shape.tasksPerNode = pick(1, 6);
        shape.memoryGroups = pick(0, 2);
        shape.bodiesWithSources = pick(0, 1) == 1;
        shape.rtosDir = RTOS_DIR;
        const std::string xml = SyntheticSystem::description(shape);
        for (const char* flavour : {"posix32", "macosx"})
            family.same(flavour, xml, "random system " + std::to_string(i));
    }
}

std::string element(const std::string& tag, const std::string& name)
{
    return "        <" + tag + " name=\"" + name + "\"/>\n";
}

struct Role
{
    const char* title;
    const char* flavour;
    std::function<std::string(const std::string&)> children;
};

const std::vector<Role>& roles()
{
    using fixture::link;
    using fixture::node;
    const auto core = [](const std::string& name, const std::string& children) {
        return "        <core name=\"" + name + "\" type=\"posix32\">\n" + children + "        </core>\n";
    };
    static const std::vector<Role> list = {
        {"node", "posix32",
         [](const std::string& n) {
             return node(n, fixture::driver()) + node("Alpha", fixture::driver()) + link(n, "p", "Alpha", "p");
         }},
        {"task", "posix32",
         [](const std::string& n) {
             return node("Alpha", fixture::driver() + element("task", n)) + node("Beta", fixture::driver())
                 + link("Alpha", "p", "Beta", "p");
         }},
        {"hub", "posix32",
         [](const std::string& n) {
             return node("Alpha", fixture::driver() + element("hub", n)) + node("Beta", fixture::driver())
                 + link("Alpha", "p", "Beta", "p");
         }},
        {"node group", "posix32",
         [](const std::string& n) {
             return "    <nodeGroup name=\"" + n + "\" type=\"dualboard\">\n        <nodes>\n"
                    "            <node name=\"a\" type=\"cortexm3\" index=\"0\"/>\n        </nodes>\n    </nodeGroup>\n";
         }},
        {"node listed later", "posix32",
         [](const std::string& n) {
             return node("Alpha", fixture::driver()) + node(n, fixture::driver()) + link("Alpha", "p", n, "p");
         }},
        {"core", "macosx", [core](const std::string& n) { return node("Multi", core(n, "")); }},
        {"task of a core", "macosx",
         [core](const std::string& n) { return node("Multi", core("k0", "    " + element("task", n))); }},
        {"hub of a core", "macosx",
         [core](const std::string& n) { return node("Multi", core("k0", "    " + element("hub", n))); }},
    };
    return list;
}

void names(Family& family, const std::vector<std::string>& list, std::size_t roleCount)
{
    for (const std::string& name : list)
        for (std::size_t r = 0; r < roleCount; ++r) {
            const Role& role = roles()[r];
            family.same(role.flavour, withSampleInstallation(fixture::system(role.children(name))),
                        std::string(role.title) + " " + name);
        }
}

// Names that users give the nodes, tasks and hubs of embedded systems.
std::vector<std::string> realisticNames()
{
    const char* const words[] = {
        "Sensor", "Motor", "Controller", "Logger", "Display", "Keyboard", "Uart", "Can", "Spi", "Adc", "Dac",
        "Pwm", "Timer", "Watchdog", "Clock", "Alarm", "Buffer", "Queue", "Mailbox", "Server", "Client", "Master",
        "Router", "Gateway", "Bridge", "Monitor", "Supervisor", "Scheduler", "Dispatcher", "Worker", "Producer",
        "Consumer", "Filter", "Encoder", "Decoder", "Camera", "Radar", "Gps", "Imu", "Battery", "Power", "Heater",
        "Fan", "Pump", "Valve", "Relay", "Led", "Button", "Speaker", "Network", "Ethernet", "Modem", "Storage",
        "Flash", "Memory", "Console", "Shell", "Debug", "Trace", "Main", "Init", "Boot", "Error", "Status",
        "Config", "Command", "Control", "Data", "Event", "Signal", "Message", "Packet", "Frame", "Stream",
        "Channel", "Port", "Link", "Orders", "Results", "Conveyor"};
    std::vector<std::string> list;
    for (const std::string word : words) {
        std::string upper = word;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string lower = word;
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        for (const std::string& name : {word, upper, lower, word + "1", word + "_rx"})
            list.push_back(name);
    }
    for (const char* name : {"I", "NDEBUG", "A", "X", "MAX", "MIN", "OK", "ON", "OFF", "TRUE", "FALSE", "Node",
                             "Task", "Hub", "KernelTask", "IdleTask", "clean", "Build"})
        list.push_back(name);
    return list;
}

// Every name that the build knows before any generated file and that a name of a
// system description can be (it begins with a letter).
std::vector<std::string> knownNames()
{
    std::vector<std::string> list;
    const auto add = [&list](const std::string& name) {
        if (std::isalpha(static_cast<unsigned char>(name[0])))
            list.push_back(name);
    };
    for (const auto& source :
         {reservedNames::keywords(), reservedNames::compilerMacros(), reservedNames::libraryMacros()})
        for (const auto& reserved : source)
            add(reserved.name);
    InstallationNames::read(RTOS_DIR, [](const std::string& line) { std::fputs(line.c_str(), stderr); })
        .forEach([&add](std::string_view name, const std::string&) { add(std::string(name)); });
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: loomwright-headers-names-family-bench <folder of the generators of the build before> "
                             "[random systems]\n");
        return 1;
    }
    const int systems = argc > 2 ? std::atoi(argv[2]) : 80;
    Family family(argv[1], GENERATORS_DIR);
    randomSystems(family, systems);
    family.report("random systems, both flavours");
    const std::vector<std::string> realistic = realisticNames();
    std::printf("%zu realistic names in 4 roles\n", realistic.size());
    names(family, realistic, 4);
    family.report("realistic names");
    const std::vector<std::string> reserved = knownNames();
    std::printf("%zu reserved names in %zu roles\n", reserved.size(), roles().size());
    names(family, reserved, roles().size());
    family.report("reserved names");
    return 0;
}
