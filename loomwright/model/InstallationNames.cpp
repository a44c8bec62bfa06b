#include "model/InstallationNames.h"

#include "model/HeaderNames.h"
#include "model/HeaderWalk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The top bits of a name's size hold its kind.
const unsigned kindShift = 29;
const std::uint32_t sizeMask = (std::uint32_t(1) << kindShift) - 1;

// Names looked up together, at most.
const std::size_t batchNames = 16 * 1024;
const std::size_t batchBytes = 1024 * 1024;
// How many names ahead of the one looked up a batch fetches the slot.
const std::size_t fetchAhead = 16;
const std::size_t firstTextPieceBytes = 64 * 1024;
const std::size_t largestTextPieceBytes = 2 * 1024 * 1024;

bool isMacro(NameKind kind)
{
    return kind == NameKind::Macro || kind == NameKind::HeaderGuard;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint32_t hashOf(std::string_view name)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
}

void prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace

std::string_view InstallationNames::Entry::text() const
{
    return std::string_view(name, sizeAndKind & sizeMask);
}

NameKind InstallationNames::Entry::kind() const
{
    return static_cast<NameKind>(sizeAndKind >> kindShift);
}

// Feeds each header the walk finds to a reader of its names.
class InstallationNames::Reading : public HeaderWalk::Visitor
{
public:
    Reading(InstallationNames& names, const Warn& warn)
        : m_names(names)
        , m_warn(warn)
    {
    }

    void beginHeader(const std::string& path) override
    {
        const auto header = static_cast<std::uint32_t>(m_names.m_headers.size());
        m_names.m_headers.push_back(path);
        m_reader.emplace([this, header](std::string_view name, NameKind kind) {
            m_names.add(name, kind, header);
        });
    }

    void text(const char* data, std::size_t size) override { m_reader->read(data, size); }

    void endHeader() override
    {
        m_reader->finish();
        m_reader.reset();
    }

    void warning(const std::string& line) override { m_warn(line); }

private:
    InstallationNames& m_names;
    const Warn& m_warn;
    std::optional<headerNames::Reader> m_reader;
};

InstallationNames InstallationNames::read(const std::string& rtosDir, const Warn& warn)
{
    InstallationNames names;
    if (rtosDir.empty())
        return names;
    std::error_code error;
    std::string base = fs::absolute(rtosDir, error).string();
    if (error)
        return names;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    Reading reading(names, warn);
    HeaderWalk::walk(base, "share/include", reading);
    names.lookUpPending();
    return names;
}

std::optional<std::string> InstallationNames::holder(std::string_view name) const
{
    if (m_slots.empty())
        return std::nullopt;
    const std::uint64_t slot = m_slots[slotOf(name, hashOf(name))];
    if (slot == 0)
        return std::nullopt;
    return holderOf(m_entries[(slot >> 32) - 1]);
}

void InstallationNames::forEach(
    const std::function<void(std::string_view name, const std::string& holder)>& visit) const
{
    for (const Entry& entry : m_entries)
        visit(entry.text(), holderOf(entry));
}

// No name of a system description can be as long as the sizes that the kind leaves room for.
void InstallationNames::add(std::string_view name, NameKind kind, std::uint32_t header)
{
    if (name.empty() || !isLetter(name[0]) || name.size() > sizeMask)
        return;
    m_pending.push_back({m_pendingText.size(),
                         static_cast<std::uint32_t>(name.size()) | static_cast<std::uint32_t>(kind) << kindShift, header,
                         hashOf(name)});
    m_pendingText.append(name);
    if (m_pending.size() == batchNames || m_pendingText.size() >= batchBytes)
        lookUpPending();
}

void InstallationNames::lookUpPending()
{
    reserveSlots(m_entries.size() + m_pending.size());
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (i + fetchAhead < m_pending.size())
            prefetch(&m_slots[m_pending[i + fetchAhead].hash & mask]);
        insert(m_pending[i]);
    }
    m_pending.clear();
    m_pendingText.clear();
}

void InstallationNames::insert(const Pending& pending)
{
    const std::string_view name(m_pendingText.data() + pending.offset, pending.sizeAndKind & sizeMask);
    std::uint64_t& slot = m_slots[slotOf(name, pending.hash)];
    if (slot == 0) {
        m_entries.push_back({keep(name), pending.sizeAndKind, pending.header});
        slot = static_cast<std::uint64_t>(m_entries.size()) << 32 | pending.hash;
        return;
    }
    Entry& held = m_entries[(slot >> 32) - 1];
    const auto kind = static_cast<NameKind>(pending.sizeAndKind >> kindShift);
    if (held.header == pending.header && isMacro(kind) && !isMacro(held.kind()))
        held.sizeAndKind = pending.sizeAndKind;
}

// A copy of the name that stays where it is.
const char* InstallationNames::keep(std::string_view name)
{
    if (name.size() > m_textLeft) {
        const std::size_t piece = m_text.empty() ? firstTextPieceBytes
                                                 : std::min(2 * m_text.back().size(), largestTextPieceBytes);
        m_text.emplace_back(std::max(name.size(), piece));
        m_textNext = m_text.back().data();
        m_textLeft = m_text.back().size();
    }
    char* kept = m_textNext;
    std::memcpy(kept, name.data(), name.size());
    m_textNext += name.size();
    m_textLeft -= name.size();
    return kept;
}

std::string InstallationNames::holderOf(const Entry& entry) const
{
    return "the " + std::string(kindText(entry.kind())) + " " + std::string(entry.text())
        + " of the installation's header " + m_headers[entry.header];
}

std::size_t InstallationNames::slotOf(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t taken = m_slots[slot];
        if (taken == 0
            || (static_cast<std::uint32_t>(taken) == hash && m_entries[(taken >> 32) - 1].text() == name))
            return slot;
    }
}

// Doubles the slots until at most three quarters of them hold the entries.
void InstallationNames::reserveSlots(std::size_t entries)
{
    std::size_t size = m_slots.empty() ? 1024 : m_slots.size();
    while (4 * entries > 3 * size)
        size *= 2;
    if (size == m_slots.size())
        return;
    std::vector<std::uint64_t, largePages::Allocator<std::uint64_t>> slots(size, 0);
    const std::size_t mask = size - 1;
    for (const std::uint64_t taken : m_slots) {
        if (taken == 0)
            continue;
        std::size_t slot = static_cast<std::uint32_t>(taken) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = taken;
    }
    m_slots.swap(slots);
}
