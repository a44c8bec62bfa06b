/*
 * Builds header texts in memory and writes them below a given folder, one writer function per set,
 * each returning the bytes it produced. The table at the end pairs the writers with their titles,
 * and callers reach them through it. Device headers are put together from a preamble, an interrupt
 * enumeration and as many peripheral blocks as the wanted size takes. Names are numbered by loop
 * counters and the one random text has a fixed seed, so repeated runs with the same standard
 * library produce the same headers.
 */
#include "HeaderSets.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace headerSets {
namespace {

namespace fs = std::filesystem;

const std::size_t megabyte = 1024 * 1024;

// Creates missing parent folders, so writers can name paths such as vendor/device00.h directly.
// The stream is a temporary that closes at the end of its statement, and binary mode keeps line
// ends as they are, so the text's size is also the file's.
std::size_t write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return text.size();
}

// The text padded with blanks to the column, as vendors align their macros.
std::string padded(std::string text, std::size_t column)
{
    // Longer text is left whole, never cut.
    if (text.size() < column)
        text.append(column - text.size(), ' ');
    // The extra blank keeps the next piece apart even when the text already fills the column: "ab"
    // padded to 4 comes out 5 characters long.
    return text + " ";
}

// The digits are a minimum that leaves out the 0x: 28 with 2 digits gives 0x1C, and a wider value
// is printed in full.
std::string hex(unsigned long value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

// Appends one peripheral, whose names all start with device and index, such as D00_P1, so blocks
// never clash within a header. Each block adds 194 macros: two for the address and three for each
// of 64 bit fields.
void appendPeripheral(std::string& text, const std::string& device, int index)
{
    const std::string unit = device + "_P" + std::to_string(index);
    const char* const registers[] = {"CR1", "CR2", "SR", "DR", "BRR", "GTPR", "ISR", "ICR"};
    text += "/** \n  * @brief " + unit + " registers\n  */\ntypedef struct\n{\n";
    // The registers are 4 bytes wide, so the offsets in the comments run from 0x00 to 0x1C and
    // match the struct's layout.
    for (int r = 0; r < 8; ++r)
        text += "  " + padded("volatile uint32_t " + std::string(registers[r]) + ";", 36) + "/*!< " + unit + " "
            + registers[r] + " register, Address offset: " + hex(4ul * r, 2) + " */\n";
    text += "} " + unit + "_TypeDef;\n\n";
    // Peripherals lie 0x400 apart: index 3 gets the offset 0x00000C00UL.
    text += padded("#define " + unit + "_BASE", 48) + "(" + device + "_PERIPH_BASE + " + hex(0x400ul * index, 8)
        + "UL)\n";
    text += padded("#define " + unit, 48) + "((" + unit + "_TypeDef *) " + unit + "_BASE)\n\n";
    for (int r = 0; r < 8; ++r) {
        const std::string reg = unit + "_" + registers[r];
        text += "/********************  Bit definition for " + reg + " register  ********************/\n";
        for (int field = 0; field < 8; ++field) {
            const std::string name = reg + "_F" + std::to_string(field);
            // Eight fields of 4 bits fill the 32-bit register. Field 3 starts at bit 12 and has
            // the mask 0x0000F000; field 7 ends at bit 31.
            const int position = 4 * field;
            text += padded("#define " + name + "_Pos", 48) + "(" + std::to_string(position) + "U)\n";
            text += padded("#define " + name + "_Msk", 48) + padded("(0xFUL << " + name + "_Pos)", 40) + "/*!< "
                + hex(0xFul << position, 8) + " */\n";
            text += padded("#define " + name, 48) + padded(name + "_Msk", 40) + "/*!< Field " + std::to_string(field)
                + " of " + registers[r] + " */\n";
        }
    }
    text += "void " + unit + "_Init(" + unit + "_TypeDef *unit, uint32_t mode);\n\n";
}

// The device number goes into each file's macro prefix and guard, so the twenty headers define
// different names.
std::size_t deviceHeaders(const fs::path& folder)
{
    std::size_t bytes = 0;
    for (int device = 0; device < 20; ++device) {
        char name[32];
        std::snprintf(name, sizeof name, "device%02d.h", device);
        bytes += write(folder / "vendor" / name, deviceHeader(device, 2 * megabyte));
    }
    return bytes;
}

// Holds the same text as device00.h of the set of twenty, as device and size are the same.
std::size_t oneLargeHeader(const fs::path& folder)
{
    return write(folder / "large.h", deviceHeader(0, 2 * megabyte));
}

std::size_t manyDefines(const fs::path& folder)
{
    std::string text;
    // Six digits keep the macro names equally long; the longest line, 34 characters with its line
    // end, fits the buffer.
    for (int i = 0; i < 200000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "#define BENCH_MACRO_%06d %d\n", i, i);
        text += line;
    }
    return write(folder / "defines.h", text);
}

// Declarations of every kind, as a tool that strips line ends would leave them.
std::size_t oneLine(const fs::path& folder)
{
    std::string text;
    // The size is checked before each group, so the text ends with a whole group slightly past 20
    // MB. The number in each name keeps the declarations distinct.
    for (int i = 0; text.size() < 20 * megabyte; ++i) {
        const std::string n = std::to_string(i);
        text += "typedef struct { int a; char b[4]; } Unit" + n + "; enum { VALUE" + n + " = " + n
            + " }; int unitRead" + n + "(Unit" + n + " *unit); extern const char *unitName" + n + "; ";
    }
    return write(folder / "oneline.h", text);
}

// Every character a token of its own: no comment, literal or line.
std::size_t punctuation(const fs::path& folder)
{
    const std::string marks = "{}()[];,=*+-<>%:#&|^~!?.";
    std::mt19937 random(20261217);
    // The upper bound is inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, marks.size() - 1);
    std::string text(20 * megabyte, ' ');
    for (char& c : text)
        c = marks[pick(random)];
    return write(folder / "punctuation.h", text);
}

std::size_t manyFiles(const fs::path& folder)
{
    std::size_t bytes = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        const std::string guard = "MODULE" + n + "_H";
        // The integer division puts 1000 modules in each folder: module 19999 goes to group19.
        bytes += write(folder / ("group" + std::to_string(i / 1000)) / ("module" + n + ".h"),
                       "/* Module " + n + " of the board support package. */\n#ifndef " + guard + "\n#define "
                           + guard + "\n\n#define MODULE" + n + "_VERSION 3\n#define MODULE" + n
                           + "_CHANNELS 8\n\ntypedef struct { int channel; int flags; } Module" + n
                           + "Config;\n\nint module" + n + "Open(const Module" + n
                           + "Config *config);\nvoid module" + n + "Close(int handle);\n\n#endif\n");
    }
    return bytes;
}

// One name defined again and again: what is kept is one name.
std::size_t oneNameAgain(const fs::path& folder)
{
    std::string text;
    // A line is 40 characters with its line end, so this makes exactly 524,288 definitions.
    while (text.size() < 20 * megabyte)
        text += "#define BENCH_THE_SAME_NAME_ALL_ALONG 1\n";
    return write(folder / "again.h", text);
}

// Enumeration bodies opened one after another deep in braces: what the reader keeps
// of them must not grow with the depth each time.
std::size_t enumerationsDeepInBraces(const fs::path& folder)
{
    const std::size_t half = 2 * megabyte;
    // These braces are never closed, so each of the 349,526 bodies appended below sits 2,097,152
    // levels deep.
    std::string text(half, '{');
    while (text.size() < 2 * half)
        text += "enum{}";
    return write(folder / "enumerations.h", text);
}

// Gives the set without headers the same signature as the others. It has to stay first in the
// table, because the benchmark takes the first set's project as the plain one that the rest are
// compared with.
std::size_t nothing(const fs::path&)
{
    return 0;
}

} // namespace

// The size is a lower bound: it is checked before each peripheral, and the closing lines come on
// top. Even 0 bytes yields a complete header with the enumeration but no peripherals.
std::string deviceHeader(int device, std::size_t bytes)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "D%02d", device);
    // Skips the D of the prefix: device 7 has the prefix D07 and the guard __DEVICE07_H.
    const std::string guard = std::string("__DEVICE") + (prefix + 1) + "_H";
    std::string text = "/**\n  ******************************************************************************\n"
                       "  * @file    device.h\n  * @brief   Peripheral access layer of the device "
        + std::string(prefix) + "\n  ******************************************************************************\n  */\n"
        + "#ifndef " + guard + "\n#define " + guard + "\n\n#ifdef __cplusplus\n extern \"C\" {\n#endif\n\n"
        + "#include <stdint.h>\n\n" + padded("#define " + std::string(prefix) + "_PERIPH_BASE", 48)
        + "0x40000000UL\n\n";
    text += "typedef enum\n{\n";
    // The 240 interrupts are fixed and do not follow the number of peripherals written below.
    for (int irq = 0; irq < 240; ++irq)
        text += "  " + padded(std::string(prefix) + "_P" + std::to_string(irq) + "_IRQn", 32) + "= "
            + padded(std::to_string(irq) + ",", 8) + "/*!< Interrupt of peripheral " + std::to_string(irq) + " */\n";
    text += "} " + std::string(prefix) + "_IRQn_Type;\n\n";
    for (int peripheral = 0; text.size() < bytes; ++peripheral)
        appendPeripheral(text, prefix, peripheral);
    text += "#ifdef __cplusplus\n}\n#endif /* __cplusplus */\n\n#endif /* " + guard + " */\n";
    return text;
}

const std::vector<HeaderSet>& all()
{
    // Built on the first call and kept until the program ends, so references stay valid; the
    // benchmark numbers its folders by an element's distance from the start of this vector.
    static const std::vector<HeaderSet> sets = {
        {"the installation's own header", nothing},
        {"20 device headers, 2 MB each", deviceHeaders},
        {"one device header of 2 MB", oneLargeHeader},
        {"200,000 #defines", manyDefines},
        {"20 MB of declarations on one line", oneLine},
        {"20 MB of punctuation", punctuation},
        {"20,000 small headers in 20 folders", manyFiles},
        {"20 MB of one #define again and again", oneNameAgain},
        {"4 MB of enumeration bodies deep in braces", enumerationsDeepInBraces},
    };
    return sets;
}

} // namespace headerSets
