#pragma once

#include <QDomElement>
#include <QString>
#include <QTextCursor>

class PXMetaEntity;
class QTextDocument;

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
    // A cursor at the start of the line that holds the insertBefore match after
    // the entry point's start; a null cursor when a pattern is not found. The
    // document is left as it is.
    QTextCursor prepareInsertionPoint(QTextDocument *document, const QString &entryPointName) const;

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
