#pragma once

#include <memory>
#include <string>
#include <vector>

class CGLinkPortStructure;

// The structures of a link port or a device driver, in document order.
class StructureList
{
public:
    StructureList();
    ~StructureList();

    CGLinkPortStructure* add(std::unique_ptr<CGLinkPortStructure> structure);
    const std::vector<std::unique_ptr<CGLinkPortStructure>>& items() const { return m_items; }

    // The first structure of that type, of that `label`, or at all; none otherwise.
    CGLinkPortStructure* byType(const std::string& type) const;
    CGLinkPortStructure* byLabel(const std::string& label) const;
    CGLinkPortStructure* first() const;

private:
    std::vector<std::unique_ptr<CGLinkPortStructure>> m_items;
};
