#ifndef MAPSIEVE_NMFILEPARSER_H
#define MAPSIEVE_NMFILEPARSER_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Reads the symbol list that the nm tool prints: one "value type name" line per symbol.
// Only the section bound symbols (names beginning "_ZQ_") are kept; no other symbol
// takes part in the layout.
class NMFileParser
{
public:
    static constexpr std::string_view sectionSymbolPrefix = "_ZQ_";

    // Reads the file into the symbol table. Prints "Unable to open file <name>" (or
    // "Unable to read file <name>") on standard output and returns false on failure;
    // a device is refused as "Unable to read file <name>: it is a device, not an nm
    // listing", a pipe is read.
    bool parse(const std::string& fileName);

    // Reads one line (without its line end); a later line with the same name wins.
    void parseLine(std::string_view line);

    // Symbol name to value, in ascending byte-wise order of the names.
    const std::map<std::string, uint32_t>& symbols() const { return symbolTable; }

    // Reads a value as nm prints it: hexadecimal, optional 0x prefix, up to the first
    // other character. Wider values keep their low 32 bits, so differences stay exact.
    static uint32_t parseValue(std::string_view token);

private:
    std::map<std::string, uint32_t> symbolTable;
};

#endif
