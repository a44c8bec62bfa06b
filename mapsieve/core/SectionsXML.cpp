/*
 * Writes the shared sections and one region element per task as version 1.0 linker instructions.
 * The method supplies only a callback that fills the node; the common writer builds the document
 * around it and writes the file. Alignments and paddings are copied as they stand, so the sections
 * must have been calculated before.
 */
#include "core/SectionsXML.h"

#include "core/LinkerInstructions.h"
#include "core/Settings.h"

#include <string>

bool SectionsXML::save(MemoryRegions* shared, std::map<unsigned int, MemoryRegions>* tasks)
{
    const std::string fileName = Settings::instance()->getOutputFileName();
    announceLinkerInstructions(fileName);
    if (!shared || !tasks)
        return false;
    return writeLinkerInstructions(
        fileName, "1.0",
        [shared, tasks](LinkerInstructionsDocument& document) {
            xercesc::DOMElement* node = document.node();
            document.setSharedSections(*shared);
            document.setAttribute(node, "orderData", "0");
            document.setAttribute(node, "orderBss", "0");
            document.setAttribute(node, "orderCode", "0");
            // The map runs in ascending order of ids, and so do the regions; task 3 carries 3 as
            // its taskId and as both of its orders.
            for (const auto& [id, task] : *tasks) {
                xercesc::DOMElement* region = document.appendElement(node, "region");
                document.setAttribute(region, "type", "task");
                document.setAttribute(region, "name", task.name);
                document.setAttribute(region, "taskId", id);
                document.setAttribute(region, "orderData", id);
                document.setAttribute(region, "orderBss", id);
                document.setAttribute(region, "dataAligment", task.data.alignment);
                document.setAttribute(region, "dataPadding", task.data.padding);
                document.setAttribute(region, "bssAligment", task.bss.alignment);
                document.setAttribute(region, "bssPadding", task.bss.padding);
            }
        });
}
