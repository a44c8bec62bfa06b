/*
 * Remembers where source texts name an entity and rewrites those places when a rename is made,
 * undone or redone. A Scope sets the record and direction that code further down the call chain
 * reads through current() and currentDirection(). keep() stores each place as a pair of cursors
 * that move with later edits, and carry() uses them to replace the names still found there.
 */
#include "project/PXCallRenames.h"

#include "editor/FlowDocument.h"

#include <algorithm>

namespace {
// Shared by all scopes and not owned, so a record must outlive the Scope that names it.
PXCallRenames *currentRecord = nullptr;
PXCallRenames::Direction currentWay = PXCallRenames::Forward;
} // namespace

PXCallRenames::Scope::Scope(PXCallRenames *record, Direction direction)
    : m_outer(currentRecord)
    , m_outerDirection(currentWay)
{
    currentRecord = record;
    currentWay = direction;
}

// Restores what the constructor saved, so nested scopes must end in reverse order of their
// creation.
PXCallRenames::Scope::~Scope()
{
    currentRecord = m_outer;
    currentWay = m_outerDirection;
}

PXCallRenames *PXCallRenames::current()
{
    return currentRecord;
}

PXCallRenames::Direction PXCallRenames::currentDirection()
{
    return currentWay;
}

bool PXCallRenames::holds(const PXEntity *entity) const
{
    return m_places.contains(entity);
}

void PXCallRenames::keep(const PXEntity *entity, const QHash<FlowDocument *, QSet<int>> &places, const QString &name)
{
    // Creates the entry even when places is empty, which makes holds() true for an entity without
    // calls.
    QList<Place> &kept = m_places[entity];
    for (auto document = places.cbegin(); document != places.cend(); ++document) {
        // The places are the parse's, in the text that the document holds once filled.
        document.key()->fillText();
        for (const int at : document.value()) {
            Place place{QTextCursor(document.key()), QTextCursor(document.key()), name};
            place.start.setPosition(at);
            place.start.setKeepPositionOnInsert(true);
            // A five-letter name at 40 spans 40 to 45. Text typed at either edge falls inside the
            // span, so carry() sees a different name and skips it.
            place.end.setPosition(at + int(name.size()));
            kept.append(place);
        }
    }
}

void PXCallRenames::carry(const PXEntity *entity, const QString &from, const QString &to, Direction direction) const
{
    QHash<FlowDocument *, QVector<TypedChanges::Replacement>> edits;
    for (const Place &place : m_places.value(entity)) {
        auto *document = qobject_cast<FlowDocument *>(place.start.document());
        // A cursor whose document has been deleted reports none, and its place is passed over.
        if (!document || place.end.document() != document)
            continue;
        // Only the start's position stays put: its anchor moves with what goes in there.
        QTextCursor held(document);
        held.setPosition(place.start.position());
        held.setPosition(place.end.position(), QTextCursor::KeepAnchor);
        if (held.selectedText() != from)
            continue;
        edits[document].append({held.selectionStart(), int(from.size()), direction == Back ? place.original : to});
    }
    for (auto document = edits.begin(); document != edits.end(); ++document) {
        // From the end, so that each replacement leaves the places before it where they are.
        std::sort(document->begin(), document->end(),
                  [](const TypedChanges::Replacement &a, const TypedChanges::Replacement &b) {
                      return a.position > b.position;
                  });
        document.key()->writeForModel(document.value());
        document.key()->parse();
    }
}

void PXCallRenames::append(const PXCallRenames &later)
{
    for (auto entity = later.m_places.cbegin(); entity != later.m_places.cend(); ++entity) {
        QList<Place> &places = m_places[entity.key()];
        for (const Place &place : entity.value()) {
            // Cursors are equal when they stand at the same position of the same document. After A
            // to B merged with B to C, the place keeps A as its original.
            const bool known = std::any_of(places.cbegin(), places.cend(),
                                           [&place](const Place &mine) { return mine.start == place.start; });
            if (!known)
                places.append(place);
        }
    }
}
