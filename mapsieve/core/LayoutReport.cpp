/*
 * Prints section figures to a report stream and problems with the sections to a warning stream.
 * The print methods and the public boundsInOrder checks draw on the same helper lists, which pair
 * each section with its label, so both name a section alike. Printing only warns and carries on,
 * whereas boundsInOrder returns false, so that its caller can refuse the listing.
 */
#include "core/LayoutReport.h"

#include "core/TextCharacters.h"

#include <ostream>
#include <sstream>
#include <vector>

namespace {

struct LabelledSection
{
    std::string label;
    // Refers to the caller's object without copying it, so a list of these must not outlive the
    // regions it was made from.
    const MemorySection& section;
};

std::string taskSectionLabel(const char* kind, unsigned int taskId)
{
    return std::string("ZQ_") + kind + "_TASK_" + std::to_string(taskId);
}

// The order here is the order in which warnings and errors appear.
std::vector<LabelledSection> sharedSections(const MemoryRegions& shared)
{
    return {{"ZQ_DATA_SHARED", shared.data}, {"ZQ_BSS_SHARED", shared.bss},
            {"ZQ_CODE_SHARED", shared.code}};
}

// A task's code section is not listed, so it is neither checked nor warned about.
std::vector<LabelledSection> taskSections(unsigned int taskId, const MemoryRegions& task)
{
    return {{taskSectionLabel("DATA", taskId), task.data}, {taskSectionLabel("BSS", taskId), task.bss}};
}

// An address as the listing gives it, in hexadecimal.
std::string hexAddress(uint32_t value)
{
    // A stream of its own keeps the hexadecimal mode away from the warning stream, where sizes are
    // printed in decimal.
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

} // namespace

LayoutReport::LayoutReport(std::ostream& report, std::ostream& warnings,
                           unsigned long long maxSectionSize)
    : report(report), warnings(warnings), maxSectionSize(maxSectionSize)
{
}

void LayoutReport::printShared(const MemoryRegions& shared)
{
    for (const LabelledSection& labelled : sharedSections(shared))
        checkSection(labelled.label, labelled.section);
    line("Share Sections ", "");
    sectionFigures("data", shared.data);
    sectionFigures("bss", shared.bss);
    emptyLine();
    sectionFigures("code", shared.code);
    emptyLine();
}

void LayoutReport::printTask(unsigned int taskId, const MemoryRegions& task)
{
    for (const LabelledSection& labelled : taskSections(taskId, task))
        checkSection(labelled.label, labelled.section);
    line("TaskId: ", taskId);
    sectionFigures("data", task.data);
    sectionFigures("bss", task.bss);
    emptyLine();
}

void LayoutReport::printRegion(const MemoryRegion& region)
{
    // The region itself is passed as the section, with its own name as the label.
    checkSection(region.name, region);
    line("Region Name: ", region.name);
    sectionFigures("data", region);
}

bool LayoutReport::boundsInOrder(const MemoryRegions& shared)
{
    bool inOrder = true;
    // The call stands to the left of the && so that it runs for each section even after one has
    // failed. With the operands swapped, the first failure would suppress the error lines of the
    // sections after it.
    for (const LabelledSection& labelled : sharedSections(shared))
        inOrder = boundsInOrder(labelled.label, labelled.section) && inOrder;
    return inOrder;
}

bool LayoutReport::boundsInOrder(unsigned int taskId, const MemoryRegions& task)
{
    bool inOrder = true;
    // The check comes first here as well, so a fault in the data section does not hide one in the
    // bss section.
    for (const LabelledSection& labelled : taskSections(taskId, task))
        inOrder = boundsInOrder(labelled.label, labelled.section) && inOrder;
    return inOrder;
}

bool LayoutReport::boundsInOrder(const MemoryRegion& region)
{
    return boundsInOrder(region.name, region);
}

void LayoutReport::line(const char* label, uint32_t value)
{
    report << label << value << std::endl;
}

void LayoutReport::line(const char* label, const std::string& value)
{
    // Values can hold names, so they go through visibleText before they are printed; the labels
    // are fixed text.
    report << label << visibleText(value) << std::endl;
}

// A kind of "data" with a size of 300 and an alignment of 512 prints "dataSize: 300" and
// "dataAlignment: 512".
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
    // At most one warning is printed per section: a missing END symbol takes precedence, since the
    // size named by the other warning would mean nothing.
    if (section.start != 0 && section.end == 0) {
        warnings << "Warning: section " << shownText(label)
                 << " has a START symbol but no END symbol; its size is not known" << std::endl;
    } else if (section.alignment == 0) {
        warnings << "Warning: section " << shownText(label) << " of " << section.size
                 << " bytes fits no alignment below the maximum section size " << maxSectionSize
                 << "; its alignment is 0" << std::endl;
    }
}

// An end of 0 is a missing END symbol, which checkSection warns of.
bool LayoutReport::boundsInOrder(const std::string& label, const MemorySection& section)
{
    // Equal bounds are in order and describe an empty section. A start of 0x2000 with an end of
    // 0x1000 is refused.
    if (section.end == 0 || section.end >= section.start)
        return true;
    warnings << "Error: section " << shownText(label) << " has its END symbol at "
             << hexAddress(section.end) << ", below its START symbol at " << hexAddress(section.start)
             << "; the listing is refused" << std::endl;
    return false;
}
