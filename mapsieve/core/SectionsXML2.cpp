/*
 * Writes version 2.0 linker instructions: the shared attributes, then one element for the data
 * regions and one for the bss regions. The names are checked first, and only then does the common
 * writer call back to fill the document. The figures are copied as they stand, so the regions must
 * have been calculated before.
 */
#include "core/SectionsXML2.h"

#include "core/LinkerInstructions.h"
#include "core/Settings.h"
#include "core/TextCharacters.h"

namespace {

// Adds the section element even when the table is empty, so both sections appear in the document.
void appendSection(LinkerInstructionsDocument& document, const char* tag,
                   const std::map<std::string, MemoryRegion>& regions)
{
    xercesc::DOMElement* section = document.appendElement(document.node(), tag);
    // Positions start at 0 in each section and follow the byte-wise order of the keys, so task 10
    // comes before task 2.
    uint32_t position = 0;
    for (const auto& entry : regions) {
        const MemoryRegion& region = entry.second;
        xercesc::DOMElement* element = document.appendElement(section, "region");
        document.setAttribute(element, "name", region.name);
        document.setAttribute(element, "position", position++);
        document.setAttribute(element, "alignment", region.alignment);
        document.setAttribute(element, "padding", region.padding);
    }
}

// Reports the first region whose name the file cannot hold, naming the symbol that
// gave it, so that no file is written with a name altered or left out.
bool namesFitTheFile(const std::string& fileName, const std::map<std::string, MemoryRegion>& regions)
{
    for (const auto& entry : regions) {
        const std::string character = characterXmlCannotHold(entry.second.name);
        if (!character.empty()) {
            reportUnwrittenFile(fileName,
                                "the symbol " + shownText(entry.second.symbol) + " holds " + character);
            return false;
        }
    }
    return true;
}

} // namespace

bool SectionsXML2::save(MemoryRegions* shared, std::map<std::string, MemoryRegion>* dataRegions,
                        std::map<std::string, MemoryRegion>* bssRegions)
{
    const std::string fileName = Settings::instance()->getOutputFileName();
    announceLinkerInstructions(fileName);
    if (!shared || !dataRegions || !bssRegions)
        return false;
    // Both checks come before the writer is called, so a name that does not fit leaves an existing
    // file as it was. The bss regions are checked only when the data regions pass, so one name at
    // most is reported.
    if (!namesFitTheFile(fileName, *dataRegions) || !namesFitTheFile(fileName, *bssRegions))
        return false;
    return writeLinkerInstructions(
        fileName, "2.0", [shared, dataRegions, bssRegions](LinkerInstructionsDocument& document) {
            document.setSharedSections(*shared);
            appendSection(document, "data-section", *dataRegions);
            appendSection(document, "bss-section", *bssRegions);
        });
}
