/*
 * Reads an nm listing into a table of symbol values. The file comes in by chunks, which are cut
 * into lines; each line is filtered by its name's prefix, and its first column is converted to a
 * number. The table is never cleared, so a second parse on the same object adds to the first one's
 * symbols.
 */
#include "core/NMFileParser.h"

#include "core/TextCharacters.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool NMFileParser::parse(const std::string& fileName)
{
    // A device never ends (/dev/zero) or is no file at all; a pipe, which nm can
    // write into, is read.
    struct stat status;
    if (::stat(fileName.c_str(), &status) == 0
        && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
        std::cout << "Unable to read file " << visibleText(fileName)
                  << ": it is a device, not an nm listing\n";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        std::cout << "Unable to open file " << visibleText(fileName) << "\n";
        return false;
    }
    std::string pending;
    char chunk[1 << 16];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        pending.append(chunk, count);
        size_t lineStart = 0;
        size_t lineEnd;
        while ((lineEnd = pending.find('\n', lineStart)) != std::string::npos) {
            parseLine(std::string_view(pending).substr(lineStart, lineEnd - lineStart));
            lineStart = lineEnd + 1;
        }
        // The unfinished last line stays at the front for the next chunk, so a line split between
        // two reads is still parsed whole.
        pending.erase(0, lineStart);
    }
    // A count of 0 ends the loop both at the end of the file and on an error; only this test tells
    // them apart.
    if (std::ferror(file.get())) {
        std::cout << "Unable to read file " << visibleText(fileName) << "\n";
        return false;
    }
    // The last line may lack its line feed and is then still waiting here.
    if (!pending.empty())
        parseLine(pending);
    return true;
}

void NMFileParser::parseLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const size_t firstBlank = line.find(' ');
    const std::string_view firstToken = line.substr(0, firstBlank);
    // For an undefined symbol nm prints blanks in place of the value, so a line that begins with a
    // blank gives no bound.
    if (firstToken.empty())
        return;
    const size_t lastBlank = line.rfind(' ');
    const std::string_view name =
        lastBlank == std::string_view::npos ? line : line.substr(lastBlank + 1);
    if (name.substr(0, sectionSymbolPrefix.size()) != sectionSymbolPrefix)
        return;
    symbolTable.insert_or_assign(std::string(name), parseValue(firstToken));
}

uint32_t NMFileParser::parseValue(std::string_view token)
{
    // The prefix is dropped only when a hexadecimal digit follows; otherwise the loop stops at the
    // x and the value is 0.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')
        && hexDigitValue(token[2]) >= 0)
        token.remove_prefix(2);
    uint32_t value = 0;
    for (char c : token) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        // Unsigned arithmetic drops the upper bits: 100000020 becomes 0x20.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}
