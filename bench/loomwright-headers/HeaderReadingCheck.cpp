// Compares the macros that the generator reads in real headers, which nobody wrote
// for it, with those that gcc defines from them: for each `*.h` below the folder,
// gcc preprocesses a file that includes it (-E -dD), and every `#define` that its
// output places in that header must be among the header's names as the generator
// reads them. The generator reads more (every `#define`, whatever its condition);
// it must not read less. A header that gcc refuses to include alone is counted and
// passed over.
//
// Usage: loomwright-headers-reading-check-bench [folder, default /usr/include]

#include "model/HeaderNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The macros that gcc's output of -dD places in the header, or false when gcc fails.
bool gccMacros(const fs::path& header, std::set<std::string>& macros)
{
    const std::string command =
        "gcc -E -dD -w -x c -include " + quoted(header.string()) + " /dev/null 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string output;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    if (::pclose(pipe) != 0)
        return false;
    const std::string marker = "\"" + header.string() + "\"";
    bool inHeader = false;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0 && line.find('"') != std::string::npos)
            inHeader = line.find(marker) != std::string::npos;
        else if (inHeader && line.rfind("#define ", 0) == 0)
            macros.insert(line.substr(8, line.find_first_of(" (", 8) - 8));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? argv[1] : "/usr/include";
    std::vector<fs::path> headers;
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
        if (entry.path().extension() == ".h" && entry.is_regular_file())
            headers.push_back(fs::canonical(entry.path()));
    std::sort(headers.begin(), headers.end());
    headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
    int checked = 0, refused = 0, missing = 0;
    std::size_t macros = 0;
    for (const fs::path& header : headers) {
        std::set<std::string> byGcc;
        if (!gccMacros(header, byGcc)) {
            ++refused;
            continue;
        }
        ++checked;
        macros += byGcc.size();
        std::set<std::string> read;
        for (const headerNames::Defined& defined : headerNames::read(readText(header)))
            read.insert(defined.name);
        for (const std::string& macro : byGcc)
            if (read.count(macro) == 0) {
                ++missing;
                std::printf("missed: %s in %s\n", macro.c_str(), header.c_str());
            }
    }
    std::printf("%d headers checked (%zu macros that gcc defines in them), %d that gcc does not include alone; "
                "%d macros missed\n",
                checked, macros, refused, missing);
    return missing == 0 ? 0 : 1;
}
