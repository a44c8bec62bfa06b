#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextCursor>

class FlowDocument;
class PXEntity;

// The places in the sources where a change of the model rewrote the interaction
// calls that name a renamed entity, kept by that change (an edit of a name, with
// the renames it brings along, such as a component's task): its undo gives each
// place back what it held, its redo writes the new name there again, and nothing
// else of a source changes. A place that no longer holds the name written there
// (the user typed over it, the file was read anew) is left as it is.
//
// While a Scope stands, the system's renames keep their places in the record it
// names: the first rename of an entity takes the places of the calls that name
// it, every later one (typing on, undo, redo) the same places.
class PXCallRenames
{
public:
    enum Direction { Forward, Back };

    // Makes the record the current one, going the given way, for its lifetime.
    class Scope
    {
    public:
        Scope(PXCallRenames *record, Direction direction);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        PXCallRenames *m_outer;
        Direction m_outerDirection;
    };

    // The record of the innermost scope, and its way; null and Forward outside every scope.
    static PXCallRenames *current();
    static Direction currentDirection();

    // Whether the record holds the places of the entity's calls (none, perhaps).
    bool holds(const PXEntity *entity) const;
    // Keeps the places, by document, where the entity's calls name it as `name`.
    void keep(const PXEntity *entity, const QHash<FlowDocument *, QSet<int>> &places, const QString &name);
    // Writes `to` at the entity's places that hold `from`, or (Back) gives them
    // back what they held; one step of each source's undo history, each source
    // parsed at once so that the calls found in it follow.
    void carry(const PXEntity *entity, const QString &from, const QString &to, Direction direction) const;
    // Takes in the places of a change merged into this one; a place that both
    // hold keeps what it held before this one.
    void append(const PXCallRenames &later);

private:
    // The name written there lies between the two cursors; the start stays
    // where it is when text goes in before it.
    struct Place
    {
        QTextCursor start;
        QTextCursor end;
        QString original;
    };

    QHash<const PXEntity *, QList<Place>> m_places;
};
