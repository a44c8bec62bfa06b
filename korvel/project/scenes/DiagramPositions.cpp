/*
 * Reads and writes the position lines of a diagram and decides where each item goes. parse() turns
 * text into lines, marking those with a coordinate out of range, and format() writes lines back.
 * place() first hands lines to the matching names, then lets DefaultPlaces arrange the remaining
 * items around the area already taken.
 */
#include "project/scenes/DiagramPositions.h"

#include "project/scenes/DefaultPlaces.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>

namespace DiagramPositions {

namespace {

// Read in single precision; text that is no number reads as 0. A number beyond
// the far limit, an infinite one or an overflow among them, gives nothing.
std::optional<qreal> coordinate(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok && !std::isinf(value))
        return 0.0;
    // Negated so that NaN, for which every comparison is false, is turned away as well.
    if (!(std::abs(value) <= farLimit))
        return std::nullopt;
    return qreal(float(value));
}

Line lineAt(const QString &name, const QString &x, const QString &y)
{
    const std::optional<qreal> left = coordinate(x);
    const std::optional<qreal> top = coordinate(y);
    if (!left || !top)
        return {name, QPointF(), true};
    return {name, QPointF(*left, *top)};
}

Line lineFrom(const QStringList &fields, Naming naming)
{
    if (naming == Naming::Application)
        return lineAt(fields.at(0), fields.at(1), fields.at(2));
    const int count = fields.size();
    // "group:node:10:20" has four fields: the first two are joined again to "group:node", and 10
    // and 20 are the coordinates.
    return lineAt(fields.mid(0, count - 2).join(QLatin1Char(':')), fields.at(count - 2), fields.at(count - 1));
}

QString coordinateText(qreal value)
{
    // Six significant digits, so 1234.5678 is written as 1234.57.
    return QString::number(value, 'g', 6);
}

} // namespace

QList<Line> parse(const QByteArray &text, Naming naming)
{
    QList<Line> lines;
    for (QByteArray bytes : text.split('\n')) {
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        const QStringList fields = QString::fromUtf8(bytes).split(QLatin1Char(':'));
        if (fields.size() >= 3)
            lines.append(lineFrom(fields, naming));
    }
    return lines;
}

QByteArray format(const QList<Line> &lines)
{
    QByteArray text;
    for (const Line &line : lines)
        text += QStringLiteral("%1:%2:%3\n").arg(line.name, coordinateText(line.pos.x()), coordinateText(line.pos.y())).toUtf8();
    return text;
}

Placement place(const QStringList &names, const QVector<QRectF> &shapes, const QList<Line> &lines)
{
    QHash<QString, QList<int>> pending;
    // Items sharing a name queue up in their order, and each usable line takes the first one
    // waiting.
    for (int i = 0; i < names.size(); ++i)
        pending[names.at(i)].append(i);
    Placement placement;
    placement.positions.resize(names.size());
    QVector<bool> placed(names.size(), false);
    QSet<QString> farOff;
    QRectF occupied;
    for (const Line &line : lines) {
        auto found = pending.find(line.name);
        if (found == pending.end() || found->isEmpty())
            continue;
        if (line.farOff) {
            farOff.insert(line.name);
            // The item stays in the queue, so a later line for the same name can still place it.
            continue;
        }
        const int index = found->takeFirst();
        placement.positions[index] = line.pos;
        placed[index] = true;
        occupied = occupied.united(shapes.at(index).translated(line.pos));
    }
    QVector<int> unplaced;
    QVector<QRectF> unplacedShapes;
    for (int i = 0; i < names.size(); ++i) {
        if (placed.at(i))
            continue;
        unplaced.append(i);
        unplacedShapes.append(shapes.at(i));
        // remove() succeeds once per name, so a name with several unplaced items is reported a
        // single time.
        if (farOff.remove(names.at(i)))
            placement.farOff.append(names.at(i));
    }
    // The defaults come back in the order of unplacedShapes, which matches unplaced index by
    // index.
    const QVector<QPointF> defaults = DefaultPlaces::arrange(unplacedShapes, occupied);
    for (int i = 0; i < unplaced.size(); ++i)
        placement.positions[unplaced.at(i)] = defaults.at(i);
    return placement;
}

} // namespace DiagramPositions
