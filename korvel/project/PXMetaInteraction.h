#pragma once

#include <QDomElement>
#include <QString>
#include <QTextCursor>

class PXMetaInteractions;
class PXSystemMetamodel;

// One kind of interaction between two entity types, filed by name in the meta-model.
// Those declared by a language's interaction templates point back to them through
// owner and are written in that language's form; the others have no owner.
struct PXMetaInteraction
{
    QString name;
    QString object;
    QString subject;
    bool serviceNotGet = true;
    QString prefix;
    QString arguments;
    const PXMetaInteractions *owner = nullptr;

    // A record with name, subject and object read from the element; the service
    // flag is false only for the service "get".
    static PXMetaInteraction *fromElement(const QDomElement &element);
    // Reads an interaction of an entity type's designer section and files it in
    // the meta-model; false when the record was not filed.
    static bool load(PXSystemMetamodel *metamodel, const QDomElement &element);

    bool hasMandatoryFields() const;
    // Whether a task or an interrupt service routine is on one side.
    bool involvesTaskOrRoutine() const;
    // Whether the other declares the same interaction: of the same name,
    // between the same types and for the same service.
    bool joinsAs(const PXMetaInteraction &other) const;

    // The call of this interaction on the entity, as one statement of its
    // language's form (or name(entity); without one).
    QString statement(const QString &entityName) const;
    // Writes the statement at the cursor, which stands at the start of a line,
    // as a line of its own with the indentation given, as one step of the
    // document's undo history. The cursor returned selects the text written.
    QTextCursor insertStatementLine(QTextCursor cursor, const QString &indentation, const QString &entityName) const;
};
