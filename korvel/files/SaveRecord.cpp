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
    const int fieldsPerEntry = 5;
    QList<QByteArray> fields;
    if (!fieldsOf(body.mid(headerSize), fieldsPerEntry, &fields))
        return notARecord();
    SaveRecord::Reading reading;
    for (int field = 0; field < fields.size(); field += fieldsPerEntry) {
        SaveRecord::Entry entry;
        entry.place = fields.at(field + 1);
        entry.temporary = fields.at(field + 2);
        entry.newDigest = fields.at(field + 3);
        entry.replacedDigest = fields.at(field + 4);
        if (!kindOf(fields.at(field), true, &entry.kind) || !isPlace(entry.place) || !isPlace(entry.temporary)
            || entry.temporary.contains('/') || !isDigest(entry.newDigest)
            || !(entry.replacedDigest.isEmpty() || isDigest(entry.replacedDigest) || entry.replacedDigest == unreadable))
            return notARecord();
        reading.entries << entry;
    }
    reading.whole = true;
    reading.form = SaveRecord::Form::Places;
    return reading;
}

SaveRecord::Reading readPlacesWithoutReplaced(const QByteArray &bytes)
{
    const int fieldsPerEntry = 4;
    QList<QByteArray> fields;
    if (!fieldsOf(bytes.mid(int(sizeof placesWithoutReplacedHeader) - 1), fieldsPerEntry, &fields))
        return refused(QString::fromLatin1(cutOrDamaged).arg(QStringLiteral("its entries are not whole")));
    SaveRecord::Reading reading;
    for (int field = 0; field < fields.size(); field += fieldsPerEntry) {
        SaveRecord::Entry entry;
        entry.place = fields.at(field + 1);
        entry.temporary = fields.at(field + 2);
        entry.newDigest = fields.at(field + 3);
        if (!kindOf(fields.at(field), true, &entry.kind) || !isPlace(entry.place) || !isPlace(entry.temporary)
            || entry.temporary.contains('/'))
            return notARecord();
        reading.entries << entry;
    }
    reading.whole = true;
    reading.form = SaveRecord::Form::PlacesWithoutReplaced;
    return reading;
}

SaveRecord::Reading readWholePaths(const QByteArray &bytes)
{
    // "replace" or "create", the temporary file, the file.
    const int fieldsPerEntry = 3;
    QList<QByteArray> fields;
    if (!fieldsOf(bytes.mid(int(sizeof wholePathsHeader) - 1), fieldsPerEntry, &fields))
        return refused(QString::fromLatin1(cutOrDamaged).arg(QStringLiteral("its entries are not whole")));
    SaveRecord::Reading reading;
    for (int field = 0; field < fields.size(); field += fieldsPerEntry) {
        SaveRecord::Entry entry;
        entry.temporary = fields.at(field + 1);
        entry.place = fields.at(field + 2);
        if (!kindOf(fields.at(field), false, &entry.kind) || !isWholePath(entry.temporary) || !isWholePath(entry.place))
            return notARecord();
        reading.entries << entry;
    }
    reading.whole = true;
    reading.form = SaveRecord::Form::WholePaths;
    return reading;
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
