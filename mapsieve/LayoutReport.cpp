/*
 * Prints the computed figures of shared sections, tasks and single regions to one stream and
 * warnings about them to another. Each print method first passes its sections to checkSection and
 * then writes its lines. The figures are taken as they stand, so they must have been calculated
 * before printing. The maximum section size serves only as text in a warning.
 */
#include "LayoutReport.h"

#include <ostream>

namespace {

// A kind of "DATA" and a task id of 3 give ZQ_DATA_TASK_3.
std::string taskSectionLabel(const char* kind, unsigned int taskId)
{
    return std::string("ZQ_") + kind + "_TASK_" + std::to_string(taskId);
}

} // namespace

// Streams cannot be copied, so both are held by reference and must outlive the report.
LayoutReport::LayoutReport(std::ostream& report, std::ostream& warnings,
                           unsigned long long maxSectionSize)
    : report(report), warnings(warnings), maxSectionSize(maxSectionSize)
{
}

void LayoutReport::printShared(const MemoryRegions& shared)
{
    checkSection("ZQ_DATA_SHARED", shared.dataStart, shared.dataEnd, shared.dataSize,
                 shared.dataAlignment);
    checkSection("ZQ_BSS_SHARED", shared.bssStart, shared.bssEnd, shared.bssSize,
                 shared.bssAlignment);
    checkSection("ZQ_CODE_SHARED", shared.codeStart, shared.codeEnd, shared.codeSize,
                 shared.codeAlignment);
    // The empty value selects the string overload, which leaves the label alone on its line as a
    // heading.
    line("Share Sections ", "");
    line("dataSize: ", shared.dataSize);
    line("dataAlignment: ", shared.dataAlignment);
    line("bssSize: ", shared.bssSize);
    line("bssAlignment: ", shared.bssAlignment);
    emptyLine();
    line("codeSize: ", shared.codeSize);
    line("codeAlignment: ", shared.codeAlignment);
    emptyLine();
}

// Only the data and bss sections of a task are checked and printed; its code figures are left out.
void LayoutReport::printTask(unsigned int taskId, const MemoryRegions& task)
{
    checkSection(taskSectionLabel("DATA", taskId), task.dataStart, task.dataEnd, task.dataSize,
                 task.dataAlignment);
    checkSection(taskSectionLabel("BSS", taskId), task.bssStart, task.bssEnd, task.bssSize,
                 task.bssAlignment);
    line("TaskId: ", taskId);
    line("dataSize: ", task.dataSize);
    line("dataAlignment: ", task.dataAlignment);
    line("bssSize: ", task.bssSize);
    line("bssAlignment: ", task.bssAlignment);
    emptyLine();
}

// The figures carry the same labels for data and bss regions, so the name line is what tells them
// apart. Unlike the other blocks, no empty line follows.
void LayoutReport::printRegion(const MemoryRegion& region)
{
    checkSection(region.name, region.start, region.end, region.size, region.alignment);
    line("Region Name: ", region.name);
    line("dataSize: ", region.size);
    line("dataAlignment: ", region.alignment);
}

void LayoutReport::line(const char* label, uint32_t value)
{
    report << label << value << std::endl;
}

void LayoutReport::line(const char* label, const std::string& value)
{
    report << label << value << std::endl;
}

void LayoutReport::emptyLine()
{
    report << std::endl;
}

// A START symbol at a non-zero address with an end of 0 means the END symbol is missing:
// no section can end at address 0 after starting above it.
void LayoutReport::checkSection(const std::string& label, uint32_t start, uint32_t end,
                                uint32_t size, uint32_t alignment)
{
    // The missing END symbol is tested first because it also spoils the size: a start of 0x1000
    // and an end of 0 give 0xFFFFF000 in 32-bit arithmetic, which may fit no alignment either. The
    // section then gets one warning, naming the cause.
    if (start != 0 && end == 0) {
        warnings << "Warning: section " << label
                 << " has a START symbol but no END symbol; its size is not known" << std::endl;
    } else if (alignment == 0) {
        warnings << "Warning: section " << label << " of " << size
                 << " bytes fits no alignment below the maximum section size " << maxSectionSize
                 << "; its alignment is 0" << std::endl;
    }
}
