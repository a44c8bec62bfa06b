#include "core/LayoutReport.h"

#include "core/TextCharacters.h"

#include <ostream>

namespace {

std::string taskSectionLabel(const char* kind, unsigned int taskId)
{
    return std::string("ZQ_") + kind + "_TASK_" + std::to_string(taskId);
}

} // namespace

LayoutReport::LayoutReport(std::ostream& report, std::ostream& warnings,
                           unsigned long long maxSectionSize)
    : report(report), warnings(warnings), maxSectionSize(maxSectionSize)
{
}

void LayoutReport::printShared(const MemoryRegions& shared)
{
    checkSection("ZQ_DATA_SHARED", shared.data);
    checkSection("ZQ_BSS_SHARED", shared.bss);
    checkSection("ZQ_CODE_SHARED", shared.code);
    line("Share Sections ", "");
    sectionFigures("data", shared.data);
    sectionFigures("bss", shared.bss);
    emptyLine();
    sectionFigures("code", shared.code);
    emptyLine();
}

void LayoutReport::printTask(unsigned int taskId, const MemoryRegions& task)
{
    checkSection(taskSectionLabel("DATA", taskId), task.data);
    checkSection(taskSectionLabel("BSS", taskId), task.bss);
    line("TaskId: ", taskId);
    sectionFigures("data", task.data);
    sectionFigures("bss", task.bss);
    emptyLine();
}

void LayoutReport::printRegion(const MemoryRegion& region)
{
    checkSection(region.name, region);
    line("Region Name: ", region.name);
    sectionFigures("data", region);
}

void LayoutReport::line(const char* label, uint32_t value)
{
    report << label << value << std::endl;
}

void LayoutReport::line(const char* label, const std::string& value)
{
    report << label << visibleText(value) << std::endl;
}

void LayoutReport::sectionFigures(const char* kind, const MemorySection& section)
{
    report << kind << "Size: " << section.size << std::endl;
    report << kind << "Alignment: " << section.alignment << std::endl;
}

void LayoutReport::emptyLine()
{
    report << std::endl;
}

// A START symbol at a non-zero address with an end of 0 means the END symbol is missing:
// no section can end at address 0 after starting above it.
void LayoutReport::checkSection(const std::string& label, const MemorySection& section)
{
    if (section.start != 0 && section.end == 0) {
        warnings << "Warning: section " << shownText(label)
                 << " has a START symbol but no END symbol; its size is not known" << std::endl;
    } else if (section.alignment == 0) {
        warnings << "Warning: section " << shownText(label) << " of " << section.size
                 << " bytes fits no alignment below the maximum section size " << maxSectionSize
                 << "; its alignment is 0" << std::endl;
    }
}
