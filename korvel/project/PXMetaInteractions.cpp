/*
 * Reads how one language writes interaction calls and finds where such a call goes in a source
 * text. loadMetamodel takes the call form first, then passes a record for each accepted
 * interaction to the meta-model. The records point back to this object, which is why the
 * destructor withdraws them. When both patterns are set, prepareInsertionPoint can look for a
 * place without the caller's cursor.
 */
#include "project/PXMetaInteractions.h"

#include "editor/FlowDocument.h"
#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXSystemMetamodel.h"

PXMetaInteractions::PXMetaInteractions(PXMetaEntity *owner)
    : m_owner(owner)
{
}

PXMetaInteractions::~PXMetaInteractions()
{
    // The meta-model is reached through the owner, so both must still exist when this object is
    // destroyed.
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
    // The chain stops at the first missing attribute, so one load logs at most one of them.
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
        // The record's statement reads the template and closure through this pointer.
        record->owner = this;
        record->arguments = child.attribute(QStringLiteral("arguments"));
        record->prefix = child.attribute(QStringLiteral("prefix"));
        // An interaction without an object applies to the owner's type, which must therefore be
        // set before this load: under an owner of type semaphore the object becomes semaphore.
        if (record->object.isEmpty())
            record->object = m_owner->type();
        if (!record->hasMandatoryFields()) {
            PXLog::critical(QStringLiteral("Missing mandatory fields in interaction\n"));
            delete record;
            return false;
        }
        // Only the subject counts here, whereas the designer form accepts a task or interrupt
        // routine on either side.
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
    // One empty pattern is enough to fall back to the cursor.
    return m_entryPointStart.isEmpty() || m_insertBefore.isEmpty();
}

std::optional<PXStatementPlace> PXMetaInteractions::prepareInsertionPoint(const FlowDocument *document,
                                                                          ParseNode *definition,
                                                                          const QString &entryPointName) const
{
    // Works on a copy, since the stored pattern serves other entry points too: for main,
    // ${EntryPointName}_end becomes main_end.
    const QString before = QString(m_insertBefore).replace(QLatin1String("${EntryPointName}"), entryPointName);
    return PXStatementPlace::before(document->text(), document->statementWith(definition, before));
}
