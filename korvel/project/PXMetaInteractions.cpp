#include "project/PXMetaInteractions.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXSystemMetamodel.h"

#include <QTextBlock>
#include <QTextDocument>

PXMetaInteractions::PXMetaInteractions(PXMetaEntity *owner)
    : m_owner(owner)
{
}

PXMetaInteractions::~PXMetaInteractions()
{
    m_owner->metamodel()->removeInteractionsOf(this);
}

bool PXMetaInteractions::readRequired(const QDomElement &element, const char *attribute, QString &field)
{
    field = element.attribute(QString::fromLatin1(attribute));
    if (field.isEmpty()) {
        PXLog::critical(QStringLiteral("<interactions> misses attribute %1").arg(QLatin1String(attribute)));
        return false;
    }
    return true;
}

bool PXMetaInteractions::loadMetamodel(const QDomElement &element)
{
    if (!readRequired(element, "fileExtension", m_fileExtension)
        || !readRequired(element, "statementClosure", m_statementClosure)
        || !readRequired(element, "interactionTemplate", m_interactionTemplate))
        return false;
    m_entryPointStart = element.attribute(QStringLiteral("entryPointStart"));
    m_insertBefore = element.attribute(QStringLiteral("insertBefore"));

    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("interaction")) {
            PXLog::warning(QStringLiteral("Unknown entity attribute %1").arg(child.tagName()));
            return false;
        }
        PXMetaInteraction *record = PXMetaInteraction::fromElement(child);
        record->owner = this;
        record->arguments = child.attribute(QStringLiteral("arguments"));
        record->prefix = child.attribute(QStringLiteral("prefix"));
        if (record->object.isEmpty())
            record->object = m_owner->type();
        if (!record->hasMandatoryFields()) {
            PXLog::critical(QStringLiteral("Missing mandatory fields in interaction\n"));
            delete record;
            return false;
        }
        if (record->subject != QLatin1String("task") && record->subject != QLatin1String("InterruptServiceRoutine")) {
            delete record;
            return false;
        }
        m_owner->metamodel()->addInteraction(record);
    }
    return true;
}

bool PXMetaInteractions::usesCursorPosition() const
{
    return m_entryPointStart.isEmpty() || m_insertBefore.isEmpty();
}

QTextCursor PXMetaInteractions::prepareInsertionPoint(QTextDocument *document,
                                                      const QString &entryPointName) const
{
    const QString marker = QStringLiteral("${EntryPointName}");
    const QString start = QString(m_entryPointStart).replace(marker, entryPointName);
    const QString before = QString(m_insertBefore).replace(marker, entryPointName);
    const QTextDocument::FindFlags flags = QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords;

    const QTextCursor startMatch = document->find(start, 0, flags);
    if (startMatch.isNull())
        return QTextCursor();
    const QTextCursor beforeMatch = document->find(before, startMatch.selectionEnd(), flags);
    if (beforeMatch.isNull())
        return QTextCursor();

    QTextCursor cursor = beforeMatch;
    cursor.movePosition(QTextCursor::StartOfBlock);
    return cursor;
}
