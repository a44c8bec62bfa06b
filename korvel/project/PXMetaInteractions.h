#pragma once

#include "project/PXStatementPlace.h"

#include <QDomElement>
#include <QString>

#include <optional>

class FlowDocument;
class ParseNode;
class PXMetaEntity;

// How interaction calls are written in one language: the call template, the
// statement closure, the extension of the files that take calls and the two
// patterns that find where a call goes.
class PXMetaInteractions
{
public:
    explicit PXMetaInteractions(PXMetaEntity *owner);
    // Takes the interactions this form declared out of the meta-model, so that no
    // record is left pointing at a destroyed form.
    virtual ~PXMetaInteractions();
    PXMetaInteractions(const PXMetaInteractions &) = delete;
    PXMetaInteractions &operator=(const PXMetaInteractions &) = delete;

    bool loadMetamodel(const QDomElement &element);

    // True when calls go where the caller's cursor stands.
    bool usesCursorPosition() const;
    // Where a call goes in the entry point's definition that a parsed source
    // reported (its definition, never a prototype or a mention in a comment
    // or a string): on a line of its own before the statement of its body
    // that holds the first insertBefore match in the body's code (not in a
    // comment, a literal or a preprocessor line), indented as that statement.
    // None when the match stands nowhere there, or its statement shares its
    // line with what comes before it.
    std::optional<PXStatementPlace> prepareInsertionPoint(const FlowDocument *document, ParseNode *definition,
                                                          const QString &entryPointName) const;

    PXMetaEntity *owner() const { return m_owner; }
    QString fileExtension() const { return m_fileExtension; }
    QString interactionTemplate() const { return m_interactionTemplate; }
    QString statementClosure() const { return m_statementClosure; }

private:
    bool readRequired(const QDomElement &element, const char *attribute, QString &field);

    PXMetaEntity *m_owner;
    QString m_fileExtension;
    QString m_interactionTemplate;
    QString m_statementClosure;
    QString m_entryPointStart;
    QString m_insertBefore;
};
