#include "files/SaveRecord.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of a record of each form.
const char placesHeader[] = "korvel unfinished save 3\n";
const char placesWithoutReplacedHeader[] = "korvel unfinished save 2\n";
const char wholePathsHeader[] = "korvel unfinished save 1\n";
// The last line of a record of the current form: the digest of all before it.
const char closingMark[] = "end ";
const int digestSize = 64;
const int closingSize = int(sizeof closingMark) - 1 + digestSize + 1;

const char replaceKind[] = "replace";
const char createKind[] = "create";
const char linkedKind[] = "linked";
const char unreadable[] = "unreadable";

const char cutOrDamaged[] = "it is cut short or damaged: %1, so which files the save wrote, and what they replace, "
                            "cannot be told.";

bool isDigest(const QByteArray &field)
{
    return field.size() == digestSize
        && std::all_of(field.cbegin(), field.cend(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A place that names a file inside the folder: no whole path, no step out of it
// or in place.
bool isPlace(const QByteArray &place)
{
    if (place.isEmpty() || place.startsWith('/'))
        return false;
    for (const QByteArray &step : place.split('/')) {
        if (step.isEmpty() || step == "." || step == "..")
            return false;
    }
    return true;
}

bool isWholePath(const QByteArray &path)
{
    return path.startsWith('/') && isPlace(path.mid(1));
}

bool kindOf(const QByteArray &field, bool linkedAllowed, SaveRecord::Kind *kind)
{
    if (field == replaceKind)
        *kind = SaveRecord::Kind::Replace;
    else if (field == createKind)
        *kind = SaveRecord::Kind::Create;
    else if (linkedAllowed && field == linkedKind)
        *kind = SaveRecord::Kind::Linked;
    else
        return false;
    return true;
}

QByteArray kindField(SaveRecord::Kind kind)
{
    switch (kind) {
    case SaveRecord::Kind::Create:
        return createKind;
    case SaveRecord::Kind::Linked:
        return linkedKind;
    case SaveRecord::Kind::Replace:
        break;
    }
    return replaceKind;
}

SaveRecord::Reading refused(const QString &problem)
{
    SaveRecord::Reading reading;
    reading.problem = problem;
    return reading;
}

SaveRecord::Reading notARecord()
{
    return refused(QStringLiteral("it is no record that a save of Korvel writes."));
}

// The fields of the entries, each ended by a zero byte; nothing when the
// entries are not whole, or not of that many fields each.
bool fieldsOf(const QByteArray &entries, int fieldsPerEntry, QList<QByteArray> *fields)
{
    if (entries.isEmpty()) {
        fields->clear();
        return true;
    }
    if (!entries.endsWith('\0'))
        return false;
    *fields = entries.chopped(1).split('\0');
    return fields->size() % fieldsPerEntry == 0;
}

// One entry of a record of some form from its fields, starting at `first`; false
// where they are not what a save of that form writes.
using EntryReader = bool (*)(const QList<QByteArray> &fields, int first, SaveRecord::Entry *entry);

// The kind, the file's place, its temporary, the digests of its new bytes and of the
// bytes they replace.
bool placesEntry(const QList<QByteArray> &fields, int first, SaveRecord::Entry *entry)
{
    entry->place = fields.at(first + 1);
    entry->temporary = fields.at(first + 2);
    entry->newDigest = fields.at(first + 3);
    entry->replacedDigest = fields.at(first + 4);
    return kindOf(fields.at(first), true, &entry->kind) && isPlace(entry->place) && isPlace(entry->temporary)
        && !entry->temporary.contains('/') && isDigest(entry->newDigest)
        && (entry->replacedDigest.isEmpty() || isDigest(entry->replacedDigest) || entry->replacedDigest == unreadable);
}

// The kind, the file's place, its temporary and the digest of its new bytes.
bool placesWithoutReplacedEntry(const QList<QByteArray> &fields, int first, SaveRecord::Entry *entry)
{
    entry->place = fields.at(first + 1);
    entry->temporary = fields.at(first + 2);
    entry->newDigest = fields.at(first + 3);
    return kindOf(fields.at(first), true, &entry->kind) && isPlace(entry->place) && isPlace(entry->temporary)
        && !entry->temporary.contains('/');
}

// "replace" or "create", the temporary file, the file.
bool wholePathsEntry(const QList<QByteArray> &fields, int first, SaveRecord::Entry *entry)
{
    entry->temporary = fields.at(first + 1);
    entry->place = fields.at(first + 2);
    return kindOf(fields.at(first), false, &entry->kind) && isWholePath(entry->temporary) && isWholePath(entry->place);
}

struct Layout {
    SaveRecord::Form form;
    int fieldsPerEntry;
    EntryReader entryFrom;
};

// The entries after a record's first line, read by the layout of its form;
// `unwhole` is the reading where they do not end with a whole entry.
SaveRecord::Reading entriesOf(const QByteArray &entries, const Layout &layout, const SaveRecord::Reading &unwhole)
{
    QList<QByteArray> fields;
    if (!fieldsOf(entries, layout.fieldsPerEntry, &fields))
        return unwhole;
    SaveRecord::Reading reading;
    for (int field = 0; field < fields.size(); field += layout.fieldsPerEntry) {
        SaveRecord::Entry entry;
        if (!layout.entryFrom(fields, field, &entry))
            return notARecord();
        reading.entries << entry;
    }
    reading.whole = true;
    reading.form = layout.form;
    return reading;
}

SaveRecord::Reading entriesNotWhole()
{
    return refused(QString::fromLatin1(cutOrDamaged).arg(QStringLiteral("its entries are not whole")));
}

// The current form ends with the digest of all before it, so a record cut short
// or damaged anywhere is told by that alone.
SaveRecord::Reading readPlaces(const QByteArray &bytes)
{
    const int headerSize = int(sizeof placesHeader) - 1;
    if (bytes.size() < headerSize + closingSize)
        return refused(QString::fromLatin1(cutOrDamaged).arg(QStringLiteral("it ends before the digest of what it holds")));
    const QByteArray body = bytes.left(bytes.size() - closingSize);
    const QByteArray closing = bytes.right(closingSize);
    if (!closing.startsWith(closingMark) || !closing.endsWith('\n')
        || closing.mid(int(sizeof closingMark) - 1, digestSize) != SaveRecord::digestOf(body))
        return refused(QString::fromLatin1(cutOrDamaged).arg(QStringLiteral("it does not end with the digest of what "
                                                                             "it holds")));
    return entriesOf(body.mid(headerSize), {SaveRecord::Form::Places, 5, placesEntry}, notARecord());
}

SaveRecord::Reading readPlacesWithoutReplaced(const QByteArray &bytes)
{
    return entriesOf(bytes.mid(int(sizeof placesWithoutReplacedHeader) - 1),
                     {SaveRecord::Form::PlacesWithoutReplaced, 4, placesWithoutReplacedEntry}, entriesNotWhole());
}

SaveRecord::Reading readWholePaths(const QByteArray &bytes)
{
    return entriesOf(bytes.mid(int(sizeof wholePathsHeader) - 1), {SaveRecord::Form::WholePaths, 3, wholePathsEntry},
                     entriesNotWhole());
}

} // namespace

QByteArray SaveRecord::digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray SaveRecord::unreadableDigest()
{
    return unreadable;
}

QByteArray SaveRecord::digestOfFile(const QByteArray &path, bool follow)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (descriptor < 0) {
        struct stat status;
        const bool absent = errno == ENOENT && (follow ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status)) != 0
            && errno == ENOENT;
        return absent ? QByteArray() : unreadableDigest();
    }
    QFile file;
    struct stat status;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unreadableDigest();
    }
    return hash.addData(&file) ? hash.result().toHex() : unreadableDigest();
}

QByteArray SaveRecord::bytesOf(const QList<Entry> &entries)
{
    QByteArray record = placesHeader;
    for (const Entry &entry : entries) {
        for (const QByteArray &field : {kindField(entry.kind), entry.place, entry.temporary, entry.newDigest,
                                        entry.replacedDigest})
            record += field + '\0';
    }
    return record + closingMark + digestOf(record) + '\n';
}

SaveRecord::Reading SaveRecord::read(const QByteArray &bytes)
{
    if (bytes.startsWith(placesHeader))
        return readPlaces(bytes);
    if (bytes.startsWith(placesWithoutReplacedHeader))
        return readPlacesWithoutReplaced(bytes);
    if (bytes.startsWith(wholePathsHeader))
        return readWholePaths(bytes);
    // A record cut within its first line.
    for (const char *header : {placesHeader, placesWithoutReplacedHeader, wholePathsHeader}) {
        if (QByteArray(header).startsWith(bytes))
            return refused(QString::fromLatin1(cutOrDamaged).arg(bytes.isEmpty() ? QStringLiteral("it is empty")
                                                                                  : QStringLiteral("it ends within its first line")));
    }
    return notARecord();
}
