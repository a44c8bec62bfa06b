#include "project/scenes/DiagramPositions.h"

#include "project/PXAtomicFile.h"

#include <QFile>
#include <QHash>
#include <cmath>

namespace DiagramPositions {

namespace {

// Read in single precision; text that is no finite number reads as 0, so that an
// item is never put out of reach.
qreal coordinate(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

Line lineFrom(const QStringList &fields, Naming naming)
{
    if (naming == Naming::Application)
        return {fields.at(0), QPointF(coordinate(fields.at(1)), coordinate(fields.at(2)))};
    const int count = fields.size();
    return {fields.mid(0, count - 2).join(QLatin1Char(':')),
            QPointF(coordinate(fields.at(count - 2)), coordinate(fields.at(count - 1)))};
}

QString coordinateText(qreal value)
{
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

QList<Line> read(const QString &path, Naming naming)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll(), naming);
}

QByteArray format(const QList<Line> &lines)
{
    QByteArray text;
    for (const Line &line : lines)
        text += QStringLiteral("%1:%2:%3\n").arg(line.name, coordinateText(line.pos.x()), coordinateText(line.pos.y())).toUtf8();
    return text;
}

bool write(const QString &path, const QList<Line> &lines, const QString &projectFolder)
{
    return PXAtomicFile::replaceOrReport(path, format(lines), projectFolder);
}

QVector<QPointF> place(const QStringList &names, const QList<Line> &lines)
{
    QHash<QString, QList<int>> pending;
    for (int i = 0; i < names.size(); ++i)
        pending[names.at(i)].append(i);
    QVector<QPointF> positions(names.size());
    QVector<bool> placed(names.size(), false);
    for (const Line &line : lines) {
        auto found = pending.find(line.name);
        if (found == pending.end() || found->isEmpty())
            continue;
        const int index = found->takeFirst();
        positions[index] = line.pos;
        placed[index] = true;
    }
    const int onCircle = int(placed.count(false));
    int step = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (placed.at(i))
            continue;
        // 6.28 rather than 2π: the layout that earlier files were written with.
        const qreal angle = step++ * 6.28 / onCircle;
        positions[i] = QPointF(100 * std::cos(angle), 100 * std::sin(angle));
    }
    return positions;
}

} // namespace DiagramPositions
