#include "core/SectionsXML2.h"

#include "core/LinkerInstructions.h"
#include "core/Settings.h"

namespace {

void appendSection(LinkerInstructionsDocument& document, const char* tag,
                   const std::map<std::string, MemoryRegion>& regions)
{
    xercesc::DOMElement* section = document.appendElement(document.node(), tag);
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

} // namespace

bool SectionsXML2::save(MemoryRegions* shared, std::map<std::string, MemoryRegion>* dataRegions,
                        std::map<std::string, MemoryRegion>* bssRegions)
{
    const std::string fileName = Settings::instance()->getOutputFileName();
    announceLinkerInstructions(fileName);
    if (!shared || !dataRegions || !bssRegions)
        return false;
    return writeLinkerInstructions(
        fileName, "2.0", [shared, dataRegions, bssRegions](LinkerInstructionsDocument& document) {
            document.setSharedSections(*shared);
            appendSection(document, "data-section", *dataRegions);
            appendSection(document, "bss-section", *bssRegions);
        });
}
