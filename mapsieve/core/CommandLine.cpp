/*
 * Reads pairs of option and value from the command line into the shared Settings object.
 * scanCommandLine checks that an option is known and has a value before applyOption converts and
 * stores it. Scanning stops at the first refusal, and options stored before that point stay
 * stored.
 */
#include "core/CommandLine.h"

#include "core/Settings.h"
#include "core/TextCharacters.h"

#include <cinttypes>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// This list and the branches of applyOption must agree: an option named only here would be
// accepted together with its value and have no effect.
const char* const optionsWithValue[] = {"-m", "-o", "-min", "-max", "-v"};

bool takesValue(const std::string& option)
{
    for (const char* known : optionsWithValue) {
        if (option == known)
            return true;
    }
    return false;
}

// Numbers as strtoimax reads them with base 0 (decimal, 0x hexadecimal, 0 octal, an
// optional sign), taken as unsigned 64-bit.
unsigned long long numberOf(const char* text)
{
    // "0x1000" gives 4096 and "010" gives 8. Text without a leading number gives 0, characters
    // after the number are ignored, and "-1" becomes the largest 64-bit value.
    return static_cast<unsigned long long>(std::strtoimax(text, nullptr, 0));
}

bool setMinSectionSize(unsigned long long size)
{
    // The check comes before the store, so a refused size leaves the setting unchanged.
    if (size < Settings::lowestMinSectionSize || size > Settings::highestMinSectionSize) {
        std::cerr << "Invalid min section size " << size << ". Valid values are "
                  << Settings::lowestMinSectionSize << " to " << Settings::highestMinSectionSize
                  << "\n";
        return false;
    }
    Settings::instance()->setMinSectionSize(size);
    return true;
}

bool setMaxSectionSize(unsigned long long size)
{
    if (size > Settings::highestMaxSectionSize) {
        std::cerr << "Invalid max section size " << size << ". Valid values are 0 to "
                  << Settings::highestMaxSectionSize << "\n";
        return false;
    }
    Settings::instance()->setMaxSectionSize(size);
    return true;
}

// The file names are stored without a check here; the numeric options can be refused, and for "-v"
// the result of setVersion decides.
bool applyOption(const std::string& option, const char* value)
{
    Settings* settings = Settings::instance();
    if (option == "-m")
        settings->setMapFileName(value);
    else if (option == "-o")
        settings->setOutputFileName(value);
    else if (option == "-min")
        return setMinSectionSize(numberOf(value));
    else if (option == "-max")
        return setMaxSectionSize(numberOf(value));
    else if (option == "-v")
        return settings->setVersion(numberOf(value));
    return true;
}

} // namespace

void usage()
{
    std::cout << "\nUsage:\n\tMapsieve-" << mapsievePlatform
              << " -m <inputFile> -o <outputFile>\n\tv. " << mapsieveVersion
              << "\nOptions:\n\t-m <file>\t\toutput file from nm tool.\n"
                 "\t-o <file>\t\toutput xml file.\n"
                 "\t-min \t\tMinimum Section Size must be a 2^n number\n"
                 "\t-max \t\tMaximum Section Size must be a 2^n number\n"
                 "\t-v \t\t Output format to generate. Valid input 1 only Tasks <task>, 2 Tasks and "
                 "Groups <group>\n"
                 "\t--help\t\t\tShow this help.\n"
              << std::endl;
}

bool scanCommandLine(int argc, const char* const* argv)
{
    // Position 1 skips the program name, and the step of 2 passes over an option and its value, so
    // a value may itself start with a dash. The first argument in an option's place without a dash
    // ends the scan successfully, and what follows it is not read. An empty command line succeeds
    // too.
    for (int position = 1; position < argc && argv[position][0] == '-'; position += 2) {
        const std::string option = argv[position];
        // Tested before takesValue, because it stands alone and would otherwise be reported as
        // unknown.
        if (option == "--help") {
            usage();
            return false;
        }
        if (!takesValue(option)) {
            std::cerr << "Unknown option '" << visibleText(option) << "'\n";
            usage();
            return false;
        }
        // Guards the read of the next argument when the option comes last, as in "-m file -o".
        if (position + 1 >= argc) {
            std::cerr << "Option '" << visibleText(option) << "' needs a value\n";
            return false;
        }
        if (!applyOption(option, argv[position + 1]))
            return false;
    }
    return true;
}
