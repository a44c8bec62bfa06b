/*
 * Keeps the function definitions that parses report for a body's sources, saves and loads the body
 * as a DOM element, and writes interaction calls into its entry point. Definitions are grouped by
 * name in m_functions with the newest last, and the body owns them until addFunction or
 * removeFunction hands one back to the caller. To insert a call, the entry point's file suffix
 * selects the language form, the pending analysis is settled, cPlace or adaPlace finds a position,
 * and then the source is opened and edited.
 */
#include "project/PXBody.h"

#include "editor/FlowDocument.h"
#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXListPlace.h"
#include "project/PXLog.h"
#include "project/PXMetaInteraction.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSettings.h"
#include "project/PXStatementPlace.h"
#include "project/PXWorkbench.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

PXBody::PXBody(PXSystem *system)
    : m_system(system)
{
}

// The lists in m_functions hold plain pointers that the body owns, so the records still in them
// are deleted here.
PXBody::~PXBody()
{
    for (const QList<PXFunctionRecord *> &records : qAsConst(m_functions))
        qDeleteAll(records);
}

void PXBody::addSourceFile(const QString &file, int position)
{
    insertAtPlace(m_sourceFiles, position, file);
    // Announced after the insertion, so a listener that reads sourceFiles() finds the new file in
    // it.
    m_system->emitBodyAddedSourceFile(this, file);
}

// A file that is not listed yields false and no signal. Otherwise the list changes first, then the
// functions recorded from the file are announced as removed, and the file itself comes last.
bool PXBody::removeSourceFile(const QString &file)
{
    if (!m_sourceFiles.contains(file))
        return false;
    m_sourceFiles.removeAll(file);
    // Records carry the full path: with the project in /work/demo, the entry src/a.c is compared
    // as /work/demo/src/a.c.
    const QString path = m_system->projectDirectory() + QLatin1Char('/') + file;
    // definitions() returns a list of its own, so m_functions may change while the signal is
    // handled without upsetting this loop.
    for (const PXFunctionRecord *record : definitions()) {
        if (record->file == path)
            emit m_system->functionRemovedFromBody(this, record->name);
    }
    m_system->emitBodyRemovedSourceFile(this, file);
    return true;
}

// Calling last() here relies on no name having an empty list, which removeFunction ensures by
// erasing a name along with its last record.
QHash<QString, PXFunctionRecord *> PXBody::functions() const
{
    QHash<QString, PXFunctionRecord *> latest;
    for (auto it = m_functions.cbegin(); it != m_functions.cend(); ++it)
        latest.insert(it.key(), it.value().last());
    return latest;
}

// Gives the newest record of the name, or null for an unknown one. The body keeps ownership, and
// the pointer is good until that record is replaced or removed.
PXFunctionRecord *PXBody::function(const QString &name) const
{
    const QList<PXFunctionRecord *> records = m_functions.value(name);
    return records.isEmpty() ? nullptr : records.last();
}

// Within one name the records come oldest first; the order of the names is that of the hash and
// must not be relied on.
QList<const PXFunctionRecord *> PXBody::definitions() const
{
    QList<const PXFunctionRecord *> all;
    for (const QList<PXFunctionRecord *> &records : m_functions) {
        for (const PXFunctionRecord *record : records)
            all.append(record);
    }
    return all;
}

// Two reports count as the same definition when they share the name, the file and a non-null node.
// The new record goes to the end even when it replaces an older one, and so becomes the one
// function() returns. Dropping the result deletes the replaced record.
std::unique_ptr<PXFunctionRecord> PXBody::addFunction(PXFunctionRecord *record)
{
    if (!record)
        return nullptr;
    std::unique_ptr<PXFunctionRecord> replaced;
    QList<PXFunctionRecord *> &records = m_functions[record->name];
    for (int i = 0; i < records.size(); ++i) {
        if (record->node && records.at(i)->node == record->node && records.at(i)->file == record->file) {
            replaced.reset(records.takeAt(i));
            break;
        }
    }
    records.append(record);
    return replaced;
}

std::unique_ptr<PXFunctionRecord> PXBody::removeFunction(const QString &name, const QString &file)
{
    auto found = m_functions.find(name);
    if (found == m_functions.end())
        return nullptr;
    std::unique_ptr<PXFunctionRecord> removed;
    QList<PXFunctionRecord *> &records = found.value();
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i)->file == file) {
            removed.reset(records.takeAt(i));
            break;
        }
    }
    // An empty list must not stay behind, since functions() takes the last element of each list.
    if (records.isEmpty())
        m_functions.erase(found);
    return removed;
}

const PXFunctionRecord *PXBody::settledEntryPoint()
{
    // A parse due after an edit may replace the record.
    if (const PXFunctionRecord *record = function(m_entryPoint)) {
        if (record->document)
            record->document->settleAnalysis();
    }
    // Looked up anew because the earlier pointer may be stale once the analysis has settled.
    const PXFunctionRecord *record = function(m_entryPoint);
    return record && record->document ? record : nullptr;
}

bool PXBody::insertInteraction(PXEntity *, const PXMetaInteraction *interaction, PXEntity *object)
{
    PXWorkbench *workbench = PXWorkbench::instance();
    const PXFunctionRecord *entryPoint = function(m_entryPoint);
    if (!entryPoint || !workbench)
        return false;
    // Lowercasing makes MAIN.ADB count as adb. Suffixes other than c and adb are turned down
    // before the metamodel is asked.
    const QString extension = QFileInfo(entryPoint->file).suffix().toLower();
    const bool c = extension == QLatin1String("c");
    if (!c && extension != QLatin1String("adb"))
        return false;
    // Written in the form of the language of the source that takes it.
    const PXMetaInteraction *form = m_system->metamodel()->interactionForm(interaction, extension);
    const PXFunctionRecord *record = form ? settledEntryPoint() : nullptr;
    // Brought up to date, the entry point may stand in another file.
    if (!record || QFileInfo(record->file).suffix().toLower() != extension)
        return false;
    // Nothing opens and nothing changes unless the body has a place for the call.
    const std::optional<PXStatementPlace> place = c ? cPlace(*record, form) : adaPlace(*record, workbench);
    if (!place)
        return false;
    QPlainTextEdit *editor = workbench->openFile(record->file, true, QString());
    if (!editor)
        return false;
    QTextCursor cursor(editor->document());
    // characterCount() includes the final paragraph separator, so the last valid position is one
    // less: a text of 10 characters counts 11 and the position is capped at 10.
    cursor.setPosition(qMin(place->position, editor->document()->characterCount() - 1));
    QTextCursor after = form->insertStatementLine(cursor, place->indentation, object->value(QStringLiteral("name")));
    // Moving to the end of the selection also drops it, leaving a bare caret behind the inserted
    // text.
    after.setPosition(after.selectionEnd());
    editor->setTextCursor(after);
    editor->ensureCursorVisible();
    return true;
}

// A form whose owner does not go by the cursor position lets that owner find the place; the
// others, and a form without an owner, go to the end of the entry point.
std::optional<PXStatementPlace> PXBody::cPlace(const PXFunctionRecord &record, const PXMetaInteraction *form) const
{
    if (form->owner && !form->owner->usesCursorPosition())
        return form->owner->prepareInsertionPoint(record.document, record.node, m_entryPoint);
    // At the end of the entry point, before its closing brace.
    const int end = record.document->lastTerminalPosition(record.node);
    if (end < 0)
        return std::nullopt;
    // Indents by one level: a tabSpacer of 4 gives four spaces.
    return PXStatementPlace{end, QString(PXSettings::instance()->tabSpacer(), QLatin1Char(' '))};
}

std::optional<PXStatementPlace> PXBody::adaPlace(const PXFunctionRecord &record, PXWorkbench *workbench)
{
    // The caret of a source already on show guides the search; without such an editor a null
    // cursor is passed.
    const QPlainTextEdit *shown = workbench->shownEditor(record.file);
    return PXStatementPlace::find(record.document, record.node, shown ? shown->textCursor() : QTextCursor(),
                                  PXSettings::instance()->tabSpacer());
}

// The element is returned unattached, for the caller to append. The sourceFiles child is written
// even when there are no files.
QDomElement PXBody::save(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("body"));
    element.setAttribute(QStringLiteral("name"), m_name);
    element.setAttribute(QStringLiteral("entryPoint"), m_entryPoint);
    element.setAttribute(QStringLiteral("type"), m_type);
    QDomElement files = document.createElement(QStringLiteral("sourceFiles"));
    for (const QString &file : m_sourceFiles) {
        QDomElement child = document.createElement(QStringLiteral("sourceFile"));
        child.setAttribute(QStringLiteral("value"), file);
        files.appendChild(child);
    }
    element.appendChild(files);
    return element;
}

// Name, entry point and type must be non-empty, and a child other than sourceFiles fails the load.
// Fields read before a failure keep their new values.
bool PXBody::load(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    if (m_name.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute displayText"));
        return false;
    }
    m_entryPoint = element.attribute(QStringLiteral("entryPoint"));
    // Falls back to functionName when entryPoint is absent or empty; save() writes entryPoint.
    if (m_entryPoint.isEmpty())
        m_entryPoint = element.attribute(QStringLiteral("functionName"));
    if (m_entryPoint.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute functionName"));
        return false;
    }
    m_type = element.attribute(QStringLiteral("type"));
    if (m_type.isEmpty()) {
        PXLog::critical(QStringLiteral("<entryPoint> misses attribute type"));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("sourceFiles") || !loadSourceFiles(child))
            return false;
    }
    return true;
}

bool PXBody::liesInsideProject(const QString &file)
{
    const QString cleaned = QDir::cleanPath(file);
    return QDir::isRelativePath(cleaned) && cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../"));
}

bool PXBody::loadSourceFiles(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("sourceFile"))
            return false;
        const QString file = child.attribute(QStringLiteral("value"));
        if (file.isEmpty()) {
            PXLog::critical(QStringLiteral("<sourceFile> misses attribute value"));
            return false;
        }
        // The file is opened and parsed with the project: it must be one of the project's.
        if (!liesInsideProject(file)) {
            PXLog::critical(QStringLiteral("The source file %1 of the body %2 lies outside the project folder.")
                                .arg(file, m_name));
            return false;
        }
        // Goes straight into the list, without the signal that addSourceFile sends.
        m_sourceFiles.append(file);
    }
    return true;
}
