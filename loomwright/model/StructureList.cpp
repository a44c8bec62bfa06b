/*
 * Owns a list of structures in the order they were added and finds them by searching from the
 * front.
 */
#include "model/StructureList.h"

#include "model/CGLinkPortStructure.h"

// Defined here, where CGLinkPortStructure is a complete type, as unique_ptr needs to delete it.
StructureList::StructureList() = default;
StructureList::~StructureList() = default;

CGLinkPortStructure* StructureList::add(std::unique_ptr<CGLinkPortStructure> structure)
{
    m_items.push_back(std::move(structure));
    // The pointer outlasts growth of the vector, which moves only the owning pointers.
    return m_items.back().get();
}

CGLinkPortStructure* StructureList::byType(const std::string& type) const
{
    for (const auto& structure : m_items)
        if (structure->getType() == type)
            return structure.get();
    return nullptr;
}

CGLinkPortStructure* StructureList::byLabel(const std::string& label) const
{
    for (const auto& structure : m_items)
        if (structure->getProperty("label") == label)
            return structure.get();
    return nullptr;
}

CGLinkPortStructure* StructureList::first() const
{
    return m_items.empty() ? nullptr : m_items.front().get();
}
