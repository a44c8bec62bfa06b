#include "model/InstallationNames.h"

#include "cgcore/FatalError.h"
#include "model/HeaderNames.h"
#include "model/HeaderWalk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Names looked up together, at most: few enough that a batch stays in the
// processor's nearest caches.
const std::size_t batchNames = 1024;
const std::size_t batchBytes = 64 * 1024;
// How many names ahead of the one looked up a batch fetches the slot.
const std::size_t fetchAhead = 16;

// A record: its kind, its header, the size of its name, then the name.
const std::size_t recordHeadBytes = 1 + 4 + 4;
// A small first piece for an installation of few names, then pieces of a huge page
// each: memory in smaller blocks costs a page fault for every 4 KB filled.
const std::size_t firstPieceBytes = 64 * 1024;
const std::size_t largePieceBytes = 2 * 1024 * 1024;
// The slots of few names, and the fewest slots of more, which fill a huge page.
const std::size_t firstSlots = 1024;
const std::size_t largeSlots = largePieceBytes / sizeof(std::uint64_t);
// A place: the piece, counted from 1, in the top bits, and the offset in it below.
const unsigned offsetBits = 21;
const std::size_t mostPieces = (std::size_t(1) << (32 - offsetBits)) - 1;

bool isMacro(NameKind kind)
{
    return kind == NameKind::Macro || kind == NameKind::HeaderGuard;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint64_t load(const char* bytes, std::size_t count)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return word;
}

// Eight bytes at a time, each word mixed in by a multiplication; the last word
// overlaps the one before it rather than being read a byte at a time.
std::uint32_t hashOf(std::string_view name)
{
    const std::uint64_t multiplier = 0x9E3779B97F4A7C15u;
    const char* bytes = name.data();
    const std::size_t size = name.size();
    std::uint64_t hash = size * multiplier;
    const auto mix = [&hash, multiplier](std::uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    if (size < 8) {
        mix(size >= 4 ? load(bytes, 4) | load(bytes + size - 4, 4) << 32 : load(bytes, size));
    } else {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            mix(load(bytes + at, 8));
        mix(load(bytes + size - 8, 8));
    }
    hash *= multiplier;
    return static_cast<std::uint32_t>(hash >> 32);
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
    // A file or a device in place of the folder holds no headers; the run refuses it as
    // it refuses a missing folder, when it writes the Makefile.
    const fs::file_status status = fs::status(base, error);
    if (fs::exists(status) && !fs::is_directory(status))
        return names;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    Reading reading(names, warn);
    try {
        HeaderWalk::walk(base, "share/include", reading);
        names.lookUpPending();
    } catch (const std::length_error&) {
        throw FatalError(FatalError::StandardError,
                         base + "/share/include:0: error: The installation's headers define more names than a run "
                                "can hold (4 GB of them)\n");
    }
    return names;
}

std::optional<std::string> InstallationNames::holder(std::string_view name) const
{
    if (m_slots.empty())
        return std::nullopt;
    const std::uint64_t slot = m_slots[slotOf(name, hashOf(name))];
    if (slot == 0)
        return std::nullopt;
    return holderOf(recordAt(static_cast<Place>(slot >> 32)));
}

void InstallationNames::forEach(
    const std::function<void(std::string_view name, const std::string& holder)>& visit) const
{
    for (std::size_t piece = 0; piece < m_pieces.size(); ++piece)
        for (std::size_t offset = 0; offset < m_pieceUsed[piece];) {
            const Record record = recordAt(static_cast<Place>((piece + 1) << offsetBits | offset));
            visit(record.name, holderOf(record));
            offset += recordHeadBytes + record.name.size();
        }
}

void InstallationNames::add(std::string_view name, NameKind kind, std::uint32_t header)
{
    if (name.empty() || !isLetter(name[0]))
        return;
    m_pending.push_back({m_pendingText.size(), static_cast<std::uint32_t>(name.size()), kind, header, hashOf(name)});
    m_pendingText.append(name);
    if (m_pending.size() == batchNames || m_pendingText.size() >= batchBytes)
        lookUpPending();
}

void InstallationNames::lookUpPending()
{
    reserveSlots(m_count + m_pending.size());
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < std::min(fetchAhead, m_pending.size()); ++i)
        prefetch(&m_slots[m_pending[i].hash & mask]);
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
    const std::string_view name(m_pendingText.data() + pending.offset, pending.size);
    std::uint64_t& slot = m_slots[slotOf(name, pending.hash)];
    if (slot == 0) {
        slot = static_cast<std::uint64_t>(keep(pending)) << 32 | pending.hash;
        ++m_count;
        return;
    }
    const auto place = static_cast<Place>(slot >> 32);
    const Record held = recordAt(place);
    if (held.header == pending.header && isMacro(pending.kind) && !isMacro(held.kind))
        setKind(place, pending.kind);
}

// Appends the pending name's record to the pieces.
InstallationNames::Place InstallationNames::keep(const Pending& pending)
{
    const std::size_t bytes = recordHeadBytes + pending.size;
    if (m_pieces.empty() || m_pieces.back().size() - m_pieceUsed.back() < bytes) {
        if (m_pieces.size() == mostPieces)
            throw std::length_error("the installation's headers define more names than a run can hold");
        const std::size_t size = m_pieces.empty() ? firstPieceBytes : largePieceBytes;
        m_pieces.emplace_back(std::max(size, bytes));
        m_pieceUsed.push_back(0);
    }
    char* record = m_pieces.back().data() + m_pieceUsed.back();
    const auto kind = static_cast<unsigned char>(pending.kind);
    std::memcpy(record, &kind, 1);
    std::memcpy(record + 1, &pending.header, 4);
    std::memcpy(record + 5, &pending.size, 4);
    std::memcpy(record + recordHeadBytes, m_pendingText.data() + pending.offset, pending.size);
    const auto place = static_cast<Place>(m_pieces.size() << offsetBits | m_pieceUsed.back());
    m_pieceUsed.back() += bytes;
    return place;
}

InstallationNames::Record InstallationNames::recordAt(Place place) const
{
    const char* record = m_pieces[(place >> offsetBits) - 1].data() + (place & ((Place(1) << offsetBits) - 1));
    unsigned char kind;
    Record found;
    std::uint32_t size;
    std::memcpy(&kind, record, 1);
    std::memcpy(&found.header, record + 1, 4);
    std::memcpy(&size, record + 5, 4);
    found.kind = static_cast<NameKind>(kind);
    found.name = std::string_view(record + recordHeadBytes, size);
    return found;
}

void InstallationNames::setKind(Place place, NameKind kind)
{
    m_pieces[(place >> offsetBits) - 1][place & ((Place(1) << offsetBits) - 1)] = static_cast<char>(kind);
}

std::string InstallationNames::holderOf(const Record& record) const
{
    return "the " + std::string(kindText(record.kind)) + " " + std::string(record.name)
        + " of the installation's header " + m_headers[record.header];
}

std::size_t InstallationNames::slotOf(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t taken = m_slots[slot];
        if (taken == 0
            || (static_cast<std::uint32_t>(taken) == hash && recordAt(static_cast<Place>(taken >> 32)).name == name))
            return slot;
    }
}

// Doubles the slots, from the few to the large table at once, until at most three
// quarters of them hold the names.
void InstallationNames::reserveSlots(std::size_t names)
{
    std::size_t size = m_slots.empty() ? firstSlots : m_slots.size();
    while (4 * names > 3 * size)
        size = std::max(2 * size, largeSlots);
    if (size == m_slots.size())
        return;
    largePages::Table<std::uint64_t> slots(size);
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
