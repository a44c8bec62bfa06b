#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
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
    // A coordinate lies beyond farLimit on either side, where no diagram reaches
    // and a view that showed it could not show the others: the line places nothing.
    bool farOff = false;
};

constexpr qreal farLimit = 1e6;

enum class Naming
{
    Topology,    // name = every field but the last two
    Application, // name = the first field, then x and y
};

// The lines of the text, in order; lines without both coordinate fields are left
// out, and a coordinate that is not a number reads as 0.
QList<Line> parse(const QByteArray &text, Naming naming);

QByteArray format(const QList<Line> &lines);

struct Placement
{
    QVector<QPointF> positions;
    // The names whose only lines were far off, in the order of the names: they
    // took a default place.
    QStringList farOff;
};

// Where the item of each name goes, given the bounding rectangle of each item in
// its own coordinates: the first line for the name that is not yet taken and not
// far off wins; names without such a line go to their default places, where they
// overlap neither one another nor the items placed by the lines.
Placement place(const QStringList &names, const QVector<QRectF> &shapes, const QList<Line> &lines);

} // namespace DiagramPositions
