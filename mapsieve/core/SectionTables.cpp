/*
 * Sorts the section bound symbols into the tables by prefix, key and suffix. Each name is split
 * against the prefix list; its value then goes to a shared section, to a task found by number, or
 * to a region found by its key text, and a task symbol can feed both of the latter. The two bounds
 * of a section arrive as separate symbols and meet in the same entry, whichever comes first. Sizes
 * and alignments are left to a later calculation.
 */
#include "core/SectionTables.h"

#include <cctype>
#include <string_view>

namespace {

enum class SymbolKind { TaskData, TaskBss, SharedData, SharedBss, SharedCode, GroupData, GroupBss };

struct SymbolPrefix
{
    std::string_view prefix;
    SymbolKind kind;
    bool splitAtLastUnderscore;   // group names may hold "_" themselves
};

// No prefix in this table begins another, so at most one entry matches a name and their order does
// not matter.
constexpr SymbolPrefix symbolPrefixes[] = {
    {"_ZQ_DATA_TASK_", SymbolKind::TaskData, false},
    {"_ZQ_BSS_TASK_", SymbolKind::TaskBss, false},
    {"_ZQ_DATA_SHARED_", SymbolKind::SharedData, false},
    {"_ZQ_BSS_SHARED_", SymbolKind::SharedBss, false},
    {"_ZQ_CODE_SHARED_", SymbolKind::SharedCode, false},
    {"_ZQ_GROUP_DATA_", SymbolKind::GroupData, true},
    {"_ZQ_GROUP_BSS_", SymbolKind::GroupBss, true},
};

enum class Bound { Start, End, None };

// One bound symbol taken apart: its key text (task id or group name) and its suffix.
struct SectionSymbol
{
    // Refers to the caller's string without owning it, so that string must outlive this record.
    std::string_view name;
    SymbolKind kind;
    std::string key;
    Bound bound;
    uint32_t value;
};

Bound boundOf(std::string_view suffix)
{
    if (suffix == "START")
        return Bound::Start;
    if (suffix == "END")
        return Bound::End;
    // A name with another suffix is still a match for its prefix; it just sets no bound.
    return Bound::None;
}

bool splitSymbol(std::string_view name, uint32_t value, SectionSymbol& symbol)
{
    for (const SymbolPrefix& entry : symbolPrefixes) {
        if (name.substr(0, entry.prefix.size()) != entry.prefix)
            continue;
        const std::string_view rest = name.substr(entry.prefix.size());
        // _ZQ_GROUP_DATA_net_rx_START splits at the last underscore into net_rx and START, while
        // _ZQ_DATA_TASK_3_START splits at the first into 3 and START.
        const size_t split = entry.splitAtLastUnderscore ? rest.rfind('_') : rest.find('_');
        const std::string_view key = split == std::string_view::npos ? rest : rest.substr(0, split);
        // In _ZQ_DATA_SHARED_START only START is left after the prefix, so the whole rest must
        // serve as the suffix; the key is then START too, which the shared cases do not use.
        const std::string_view suffix =
            split == std::string_view::npos ? rest : rest.substr(split + 1);
        symbol = SectionSymbol{name, entry.kind, std::string(key), boundOf(suffix), value};
        return true;
    }
    return false;
}

// Reads a task id: leading white space skipped, decimal digits up to the first other
// character, 0 without digits.
unsigned int taskIdOf(const std::string& idText)
{
    size_t position = 0;
    while (position < idText.size() && std::isspace(static_cast<unsigned char>(idText[position])))
        ++position;
    unsigned int id = 0;
    for (; position < idText.size() && idText[position] >= '0' && idText[position] <= '9'; ++position)
        id = id * 10 + static_cast<unsigned int>(idText[position] - '0');
    return id;
}

void setBound(Bound bound, uint32_t value, MemorySection& section)
{
    if (bound == Bound::Start)
        section.start = value;
    else if (bound == Bound::End)
        section.end = value;
}

void setRegion(std::map<std::string, MemoryRegion>& table, const char* namePrefix,
               const SectionSymbol& symbol)
{
    // The first symbol with a key creates the region, with both bounds 0 until their symbols
    // arrive.
    MemoryRegion& region = table[symbol.key];
    setBound(symbol.bound, symbol.value, region);
    region.name = namePrefix + symbol.key;
    // The last symbol seen stays recorded. The input map is in ascending order, so END comes
    // before START and a plain pair leaves the START symbol here.
    region.symbol = symbol.name;
}

} // namespace

size_t SectionTables::classify(const std::map<std::string, uint32_t>& symbols)
{
    size_t sectionSymbols = 0;
    SectionSymbol symbol{};
    for (const auto& [name, value] : symbols) {
        if (!splitSymbol(name, value, symbol))
            continue;
        // Counted by prefix alone, so a symbol with an unknown suffix counts as well.
        ++sectionSymbols;
        switch (symbol.kind) {
        case SymbolKind::TaskData: {
            // Tasks are keyed by number but regions by text: the ids 3 and 03 share one task yet
            // give two regions.
            const unsigned int id = taskIdOf(symbol.key);
            MemoryRegions& task = tasks[id];
            setBound(symbol.bound, value, task.data);
            task.name = std::to_string(id);
            setRegion(dataRegions, "ZQ_DATA_TASK_", symbol);
            break;
        }
        case SymbolKind::TaskBss:
            // An unknown suffix creates no task here, unlike in the data case, but the region
            // below is entered either way.
            if (symbol.bound != Bound::None) {
                MemoryRegions& task = tasks[taskIdOf(symbol.key)];
                setBound(symbol.bound, value, task.bss);
            }
            setRegion(bssRegions, "ZQ_BSS_TASK_", symbol);
            break;
        case SymbolKind::SharedData:
            setBound(symbol.bound, value, shared.data);
            break;
        case SymbolKind::SharedBss:
            setBound(symbol.bound, value, shared.bss);
            break;
        case SymbolKind::SharedCode:
            setBound(symbol.bound, value, shared.code);
            break;
        case SymbolKind::GroupData:
            setRegion(dataRegions, "ZQ_GROUP_DATA_", symbol);
            break;
        case SymbolKind::GroupBss:
            setRegion(bssRegions, "ZQ_GROUP_BSS_", symbol);
            break;
        }
    }
    return sectionSymbols;
}
