#pragma once

#include "model/HeaderDeclarations.h"
#include "model/LargePages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every name that the headers of an RTOS installation define (HeaderNames): every
// `*.h` below its `share/include` folder, the folder that every node's sources are
// compiled with, as the compiler finds them (HeaderWalk). Each name is kept once,
// with the first header in the order of their paths that defines it and what it is
// there: a header's macro before its declarations of the same name, since a macro
// is what the compiler sees once it is defined. A name that does not begin with a
// letter is not kept, since no name of a system description can be it.
//
// A name kept costs its bytes and about 25 more; what else the reading holds has a
// fixed size, whatever the size of the headers.
class InstallationNames
{
public:
    // Receives a whole warning line, with its line end.
    using Warn = std::function<void(const std::string& line)>;

    // No names.
    InstallationNames() = default;
    // Reads the installation's headers; a folder or header that cannot be read is
    // told to `warn` and adds nothing. No names when `rtosDir` is empty or names a
    // file or a device.
    static InstallationNames read(const std::string& rtosDir, const Warn& warn);

    // What holds the name, as a message names it ("the macro L1_NO_WAIT of the
    // installation's header share/include/L1_api.h"), or nothing.
    std::optional<std::string> holder(std::string_view name) const;
    std::size_t size() const { return m_count; }
    // Each name with its holder, in the order in which they were first read.
    void forEach(const std::function<void(std::string_view name, const std::string& holder)>& visit) const;

private:
    class Reading;

    // A name kept: its kind, its header and its bytes, one after another in the
    // pieces of the records, found by a place: the piece in the top bits and where
    // the record begins in it below.
    struct Record
    {
        NameKind kind;
        std::uint32_t header;
        std::string_view name;
    };
    using Place = std::uint32_t;

    // A name read and not yet looked up: names are looked up in batches, each
    // fetching the memory of the slots it will look at while it looks at others,
    // since the slots are far larger than the processor's caches.
    struct Pending
    {
        std::size_t offset;
        std::uint32_t size;
        NameKind kind;
        std::uint32_t header;
        std::uint32_t hash;
    };

    void add(std::string_view name, NameKind kind, std::uint32_t header);
    void lookUpPending();
    void insert(const Pending& pending);
    Place keep(const Pending& pending);
    Record recordAt(Place place) const;
    void setKind(Place place, NameKind kind);
    std::string holderOf(const Record& record) const;
    // The slot of the name (with `hash` its hash): the one that holds it, or the
    // empty one where it belongs.
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
    void reserveSlots(std::size_t names);

    // The headers' paths below the installation folder, by their number.
    std::vector<std::string> m_headers;
    // The records, in pieces that never move, a small one and then pieces of a huge
    // page, and the bytes used of each.
    std::vector<largePages::Table<char>> m_pieces;
    std::vector<std::size_t> m_pieceUsed;
    std::size_t m_count = 0;
    // Open addressing: the place of a record in the high half and the hash of its
    // name in the low one, or 0 for an empty slot. The hash spares a look at the
    // names of other slots, and growing the slots a look at any name.
    largePages::Table<std::uint64_t> m_slots;
    // The names read since the last lookup, one after another.
    std::string m_pendingText;
    std::vector<Pending> m_pending;
};
