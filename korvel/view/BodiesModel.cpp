/*
 * Mirrors a system's bodies as a tree of rows and keeps it in step with the system's signals. The
 * constructor connects the signals and fills the tree directly, while later changes go through
 * appendRow, insertRow and dropRow. m_bodyRows leads from a body to its row; the handlers start
 * from it, so an entry signal for a body without a row does nothing.
 */
#include "view/BodiesModel.h"

#include "project/PXBody.h"
#include "project/PXSystem.h"

#include <QIcon>

#include <algorithm>

BodiesModel::BodiesModel(PXSystem *system)
    : RowTreeModel(system)
{
    connect(system, &PXSystem::bodyAdded, this, &BodiesModel::bodyAdded);
    connect(system, &PXSystem::bodyRemoved, this, &BodiesModel::bodyRemoved);
    connect(system, &PXSystem::bodyAddedSourceFile, this,
            [this](PXBody *body, const QString &file) { entryAdded(SourceFiles, body, file); });
    connect(system, &PXSystem::bodyRemovedSourceFile, this,
            [this](PXBody *body, const QString &file) { entryRemoved(SourceFiles, body, file); });
    connect(system, &PXSystem::functionAddedToBody, this,
            [this](PXBody *body, const QString &function) { entryAdded(Functions, body, function); });
    connect(system, &PXSystem::functionRemovedFromBody, this,
            [this](PXBody *body, const QString &function) { entryRemoved(Functions, body, function); });

    // By name: the system keeps its bodies in a hash, whose order changes from run to run.
    QList<PXBody *> bodies = system->bodies().values();
    std::sort(bodies.begin(), bodies.end(), [](const PXBody *a, const PXBody *b) { return a->name() < b->name(); });
    for (PXBody *body : qAsConst(bodies)) {
        Row *bodyRow = createBodyRow(body);
        for (const QString &file : body->sourceFiles())
            bodyRow->children.at(SourceFiles)->append(new Row(Row::Leaf, file));
        QStringList functions;
        for (const PXFunctionRecord *definition : body->definitions())
            functions << definition->name;
        // One row per definition, so a name defined twice appears twice. The sorting covers this
        // first fill; entryAdded puts later functions last.
        functions.sort();
        for (const QString &function : qAsConst(functions))
            bodyRow->children.at(Functions)->append(new Row(Row::Leaf, function));
        // Rows go straight into m_rows, since no view can be attached before the constructor ends.
        m_rows.append(bodyRow);
    }
}

QVariant BodiesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Row *shown = row(index);
    // A body row asks its body for the name on each call and does not use the text stored at
    // creation.
    if (role == Qt::DisplayRole)
        return shown->fields ? shown->fields->name() : shown->text;
    if (role == Qt::DecorationRole)
        return shown->fields ? QIcon(QStringLiteral(":/icons/node.png")) : QIcon();
    return QVariant();
}

// A body starts with empty folders: its files and functions arrive by their own signals.
void BodiesModel::bodyAdded(PXBody *body)
{
    // A second row for the same body would overwrite its entry in m_bodyRows and leave the first
    // row out of reach of the handlers.
    if (!m_bodyRows.contains(body))
        appendRow(nullptr, createBodyRow(body));
}

void BodiesModel::bodyRemoved(PXBody *body)
{
    // take also clears the map entry, so no later signal can reach the dropped row, and it gives
    // null for an unknown body.
    if (Row *bodyRow = m_bodyRows.take(body))
        dropRow(bodyRow);
}

BodiesModel::Row *BodiesModel::createBodyRow(PXBody *body)
{
    Row *bodyRow = new Row(Row::Folder, body->name(), body);
    // The folders must be appended in the order of BodyFolder, because children.at(SourceFiles)
    // and children.at(Functions) find them by position, 0 and 1.
    bodyRow->append(new Row(Row::Folder, QStringLiteral("Source Files"), nullptr));
    bodyRow->append(new Row(Row::Folder, QStringLiteral("Functions"), nullptr));
    m_bodyRows.insert(body, bodyRow);
    return bodyRow;
}

void BodiesModel::entryAdded(BodyFolder folder, PXBody *body, const QString &entry)
{
    Row *bodyRow = m_bodyRows.value(body);
    if (!bodyRow)
        return;
    Row *entries = bodyRow->children.at(folder);
    // Files stand in the body's order, which a file put back in its place keeps.
    const int position =
        folder == SourceFiles ? firstDifference(entries, body->sourceFiles()) : int(entries->children.size());
    insertRow(entries, position, new Row(Row::Leaf, entry, nullptr));
}

void BodiesModel::entryRemoved(BodyFolder folder, PXBody *body, const QString &entry)
{
    const Row *bodyRow = m_bodyRows.value(body);
    if (!bodyRow)
        return;
    // A file leaves the body with every entry of it; a function is told once per definition.
    const QList<Row *> children = bodyRow->children.at(folder)->children;
    // The loop runs over its own copy of the list, so rows can be dropped on the way. With files
    // a, b, a, removing a drops the first and third rows; a function listed twice loses its first
    // row and keeps the other.
    for (Row *child : children) {
        if (child->text != entry)
            continue;
        dropRow(child);
        if (folder != SourceFiles)
            return;
    }
}
