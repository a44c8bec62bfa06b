#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

// The position files of the two diagrams, kept beside the system description:
// one line "name:x:y" per node item, in scene coordinates. A topology name may
// hold ":" itself (a member node is "group:node"), so the topology reader takes
// the last two fields as the coordinates; the application reader takes the first
// three fields and ignores any further ones.
namespace DiagramPositions {

struct Line
{
    QString name;
    QPointF pos;
};

enum class Naming
{
    Topology,    // name = every field but the last two
    Application, // name = the first field, then x and y
};

// The lines of the text, in order; lines without both coordinate fields are left
// out, and a coordinate that is not a number reads as 0.
QList<Line> parse(const QByteArray &text, Naming naming);
// The file's lines; none when it cannot be read (for example before the first save).
QList<Line> read(const QString &path, Naming naming);

QByteArray format(const QList<Line> &lines);
// Replaces the file atomically; a failure is shown to the user and gives false.
bool write(const QString &path, const QList<Line> &lines, const QString &projectFolder);

// Where the item of each name goes: the first line for the name that is not yet
// taken wins; names without a line are spread over a circle of radius 100 around
// the origin, in their order.
QVector<QPointF> place(const QStringList &names, const QList<Line> &lines);

} // namespace DiagramPositions
