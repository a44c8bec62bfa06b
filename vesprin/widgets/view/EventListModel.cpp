/*
 * Formats the stored events of one node into table cells on demand, keeping no cell contents of
 * its own. A view's request enters through data(), which checks the index and the node, reads one
 * record and hands it to the helper for the role; those helpers rely on that check and use the
 * node freely. Whether a record is decoded and whether its type is a sync type decide what its
 * cells hold. Searches enter through match(), which computes event numbers arithmetically and
 * reads the texts of other columns row by row. widestText() has to follow the formats of
 * display().
 */
#include "widgets/view/EventListModel.h"

#include "model/Node.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/TraceEvent.h"
#include "model/TraceTables.h"

#include <QBrush>
#include <QLocale>
#include <QPixmap>
#include <QVector>

#include <algorithm>

namespace {

const char* const headers[EventListModel::ColumnCount] = {"#", "Ts (ns)", "Tp", "Arg1", "Arg2", "Delta (ns)"};
const char* const headerTips[EventListModel::ColumnCount] = {
    "Event number",
    "Event timestamp",
    "Event type",
    "Argument 1 (ServiceID or NodeID)",
    "Argument 2 (TaskID or HubID or SeqNumber)",
    "Event timecut (total task execution time at this moment)"};

// All three conditions must hold before the arguments and task id are interpreted; a row that
// fails shows its raw type number and raw second argument instead.
bool isDecoded(const TraceEvent& event)
{
    return event.idInParam2 && event.decoded && event.nodeIdValid;
}

// Markers and packet events, whose first argument is a task on another node.
bool isSyncType(int type)
{
    return type == SYNC_MARKER || isPacketEvent(type);
}

QString timeText(quint64 ns)
{
    // Built on the first call and reused for every cell; naming the locale keeps the texts
    // independent of the user's settings.
    static const QLocale locale(QLocale::C, QLocale::AnyCountry);
    return locale.toString(static_cast<qulonglong>(ns));
}

// The entry of the type, or a default one; the table is never added to.
SystemEventInfo eventEntry(const Node& node, int type)
{
    return node.traceTables().eventInfo(type);
}

// The node's record of the service, or a default one; the node is never added to.
ServiceInfo serviceEntry(const Node& node, int service)
{
    return node.services.value(service);
}

// The first of the numbers from..last whose decimal digits begin with `prefix`; 0 when
// none does. The numbers that begin with the digits d form the ranges d, d0 to d9, d00 to
// d99 and so on.
qint64 firstNumberStartingWith(const QString& prefix, qint64 from, qint64 last)
{
    if (from > last)
        return 0;
    if (prefix.isEmpty())
        return from;
    const bool digitsAlone = std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    // No event number starts with 0, and row counts are ints, so none has more than 10 digits. The
    // limit also keeps the conversion and the multiplications below within 64 bits.
    if (!digitsAlone || prefix.at(0) == '0' || prefix.size() > 10)
        return 0;
    const qint64 digits = prefix.toLongLong();
    // With prefix 12, from 130 and last 5000, the ranges 12 to 12 and 120 to 129 end before 130,
    // while 1200 to 1299 reaches past it, so the result is 1200. With from 1250 it would be 1250
    // itself.
    for (qint64 lowest = digits, span = 1; lowest <= last; lowest *= 10, span *= 10) {
        if (lowest + span - 1 >= from)
            return std::max(lowest, from);
    }
    return 0;
}

} // namespace

// The node may be null, which gives an empty table. The model doesn't own it, so a node must
// outlive its use here.
EventListModel::EventListModel(Node* node, QObject* parent)
    : QAbstractItemModel(parent)
    , node(node)
{
}

QModelIndex EventListModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), so positions outside the table give
    // an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column, quintptr(0)) : QModelIndex();
}

QModelIndex EventListModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no rows, which keeps the model a flat table.
    return parent.isValid() || !node ? 0 : node->eventCount();
}

int EventListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || !node || index.row() >= node->eventCount())
        return QVariant();
    const TraceEvent event = node->record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return display(event, index.row(), index.column());
    case Qt::DecorationRole:
        return decoration(event, index.column());
    case Qt::ToolTipRole:
        return toolTip(event, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == NumberColumn || index.column() == TimestampColumn || index.column() == DeltaColumn
            ? int(Qt::AlignRight)
            : int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return background(event);
    default:
        return QVariant();
    }
}

QVariant EventListModel::display(const TraceEvent& event, int row, int column) const
{
    const bool decoded = isDecoded(event);
    switch (column) {
    case NumberColumn:
        // Numbers start at 1 while rows start at 0; matchNumbers() converts between the two.
        return row + 1;
    case TimestampColumn:
        return timeText(event.ts);
    case TypeColumn:
        // A decoded row leaves this text empty and relies on the icon from decoration().
        return decoded ? QVariant() : QVariant(event.type);
    case Argument1Column:
        if (!decoded)
            return QVariant();
        if (isSyncType(event.type))
            return QString("%1 [%2]").arg(event.argument1).arg(event.nodeId);
        return event.type == USER_MARKER ? QVariant(QString::number(event.argument1)) : QVariant();
    case Argument2Column:
        if (!decoded)
            return event.argument2;
        // The second argument packs two 16-bit values: 0x00030007 shows as "7 (3)". The unsigned
        // cast keeps a set top bit from spreading when shifted.
        if (isSyncType(event.type))
            return QString("%1 (%2)").arg(event.argument2 & 0xFFFF).arg(static_cast<quint32>(event.argument2) >> 16);
        // The node id is added only when it differs from the viewed node's.
        if (event.nodeId == node->id)
            return event.argument2;
        return QString("%1 [%2]").arg(event.argument2).arg(event.nodeId);
    case DeltaColumn:
        return timeText(static_cast<quint64>(event.delta));
    default:
        return QVariant();
    }
}

namespace {

QString widestOf(const QStringList& texts)
{
    QString widest;
    for (const QString& text : texts) {
        // Length is counted in characters, and the first of equally long texts wins.
        if (text.size() > widest.size())
            widest = text;
    }
    return widest;
}

} // namespace

QString EventListModel::widestText(int column) const
{
    if (!node)
        return QString();
    const EventRanges& ranges = node->eventRanges;
    switch (column) {
    case NumberColumn:
        return QString::number(node->eventCount());
    case TimestampColumn:
        return timeText(ranges.largestTs);
    case Argument2Column: {
        QStringList texts;
        // Both ends are tried because a minus sign can make the smallest the longer: -1000 against
        // 200. Pairing them with the largest node id gives a bound, even if no single row holds
        // both.
        for (const qint32 argument : {ranges.smallestArgument2, ranges.largestArgument2})
            texts << QString("%1 [%2]").arg(argument).arg(ranges.largestNodeId);
        texts << QString("%1 (%2)").arg(node->highestPacket).arg(ranges.highestHop);
        return widestOf(texts);
    }
    case DeltaColumn:
        return timeText(ranges.largestDelta);
    default:
        return QString();
    }
}

QVariant EventListModel::decoration(const TraceEvent& event, int column) const
{
    if (column == TypeColumn) {
        // Task switches are settled first: task id -1 takes the L1_ISR icon, whatever the type's
        // entry says about idInParam2.
        if (event.type == L1_TASK_SWITCH)
            return eventEntry(*node, event.taskId == -1 ? L1_ISR : L1_TASK_SWITCH).icon;
        const SystemEventInfo entry = eventEntry(*node, event.type);
        return entry.idInParam2 ? QVariant(entry.icon) : QVariant();
    }
    if (column == Argument1Column && isDecoded(event) && event.type != L1_TASK_SWITCH && !isSyncType(event.type))
        return node->traceTables().serviceIcon(serviceEntry(*node, event.argument1));
    return QVariant();
}

QVariant EventListModel::toolTip(const TraceEvent& event, int column) const
{
    const bool sync = isSyncType(event.type);
    switch (column) {
    case TypeColumn:
        return eventEntry(*node, event.type).name;
    case Argument1Column:
        if (sync)
            return QString("TaskID[NodeID]");
        if (event.type == L1_TASK_SWITCH)
            return QVariant();
        return shownName(serviceEntry(*node, event.argument1).name);
    case Argument2Column:
        if (sync)
            return QString("Packet Sequence Number");
        return event.type == L1_TASK_SWITCH ? QVariant(QString("TaskID to switch")) : QVariant();
    default:
        return QVariant();
    }
}

QVariant EventListModel::background(const TraceEvent& event) const
{
    if (!isDecoded(event))
        return QBrush(QColor(undecodedBackground));
    // The look-up gives null for an unknown id. QColor ignores the alpha bits of a QRgb, so the
    // fallback is opaque although its top byte is zero.
    const Task* task = node->tasks.value(event.taskId);
    return QBrush(task ? task->color : QColor(unknownTaskBackground));
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bounds check protects the indexing of both header arrays.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString(headers[section]);
    if (role == Qt::ToolTipRole)
        return QString(headerTips[section]);
    return QVariant();
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QModelIndexList EventListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    const int matchType = int(flags) & 0x0F;
    // Requiring this model also rules out an invalid start, so the row is valid below. Zero hits
    // goes to the base class because the searches stop only when the count found equals hits; -1
    // is never reached and so collects every match.
    if (role != Qt::DisplayRole || matchType != Qt::MatchStartsWith || start.model() != this || !node || hits == 0)
        return QAbstractItemModel::match(start, role, value, hits, flags);
    if (start.column() == NumberColumn)
        return matchNumbers(start, value.toString(), hits, flags & Qt::MatchWrap);
    return matchShownTexts(start, value.toString(), hits, flags);
}

// From the start's row to the last, then from the first row back to the start's when
// wrapping, in the numbers' terms.
QModelIndexList EventListModel::matchNumbers(const QModelIndex& start, const QString& prefix, int hits,
                                             bool wrap) const
{
    QModelIndexList found;
    const qint64 startNumber = start.row() + 1;
    // Starting at row 4 of 10 gives numbers 5 to 10, then 1 to 4 when wrapping. From row 0 the
    // second stretch is 1 to 0, which yields nothing.
    QVector<QPair<qint64, qint64>> stretches{{startNumber, rowCount()}};
    if (wrap)
        stretches.append({1, startNumber - 1});
    for (const auto& stretch : stretches) {
        // Zero can end the loop because it is never an event number; each search resumes just
        // after the last find.
        for (qint64 number = firstNumberStartingWith(prefix, stretch.first, stretch.second); number != 0;
             number = firstNumberStartingWith(prefix, number + 1, stretch.second)) {
            found << index(int(number - 1), NumberColumn);
            if (found.size() == hits)
                return found;
        }
    }
    return found;
}

QModelIndexList EventListModel::matchShownTexts(const QModelIndex& start, const QString& prefix, int hits,
                                                Qt::MatchFlags flags) const
{
    QModelIndexList found;
    const int rows = rowCount();
    // With 10 rows and a start at row 7, this is 3 without wrapping and 10 with it, when the
    // modulo below continues at row 0. An empty table gives no steps, so the modulo never divides
    // by zero.
    const int reachable = flags & Qt::MatchWrap ? rows : rows - start.row();
    const Qt::CaseSensitivity sensitivity = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The cap means an empty result doesn't prove that no row matches in a longer list.
    for (int step = 0; step < std::min(reachable, searchedRows); ++step) {
        const QModelIndex candidate = index((start.row() + step) % rows, start.column());
        if (data(candidate).toString().startsWith(prefix, sensitivity)) {
            found << candidate;
            if (found.size() == hits)
                break;
        }
    }
    return found;
}
