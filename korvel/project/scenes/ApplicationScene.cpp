/*
 * Shows a system's entities as nodes and their interaction calls as links, and turns the user's
 * gestures into changes of the system. Creating and deleting entities goes through commands on the
 * system's undo stack, while drawn links are passed to the system as interactions. Links on screen
 * are made and removed by addInteraction and removeInteraction, which regroup the links of the
 * pair through spreadLinks. Each entity records its own item, so methods get from entity to item
 * without a table here, and must expect an entity that has none.
 */
#include "project/scenes/ApplicationScene.h"

#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXMetaComponent.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/scenes/ApplicationLink.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/CreateEntity.h"
#include "project/scenes/DeleteEntities.h"
#include "project/scenes/DiagramPositions.h"

#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>
#include <map>

ApplicationScene::ApplicationScene(PXSystem *system)
    : DiagramScene(system)
    , m_system(system)
{
    connect(system, &PXSystem::entityChanged, this, &ApplicationScene::updateEntity);
}

// An entry that is itself a key of metaEntities is offered as it is; any other entry stands for a
// group and is replaced by the sorted names of the meta entities of that type. With entries A and
// B, where only A is a key and Y and Z have type B, the result is A, Y, Z. Names already listed
// are not repeated.
QStringList ApplicationScene::insertableTypes() const
{
    const PXSystemMetamodel *metamodel = m_system->metamodel();
    QStringList types;
    for (const QString &type : metamodel->entityTypes) {
        if (metamodel->metaEntities.contains(type)) {
            if (!types.contains(type))
                types << type;
            continue;
        }
        QStringList named;
        for (auto it = metamodel->metaEntities.cbegin(); it != metamodel->metaEntities.cend(); ++it) {
            if (it.value()->isMetaEntity() && it.value()->type() == type && !types.contains(it.key()))
                named << it.key();
        }
        std::sort(named.begin(), named.end());
        types << named;
    }
    return types;
}

// Interaction definitions name their two sides by this type, so comparisons with object and
// subject must use it and not entity->type().
QString ApplicationScene::interactionType(const PXEntity *entity) const
{
    return m_system->metamodel()->interactionType(entity->type());
}

void ApplicationScene::setEntityMode(const QString &type)
{
    DiagramScene::setMode(Insertion);
    m_entityType = type;
}

void ApplicationScene::updateEntity(PXEntity *entity)
{
    if (ApplicationNode *item = entity->diagramItem()) {
        item->updateLabelRect();
        item->update();
    }
}

QStringList ApplicationScene::loadMap(const QString &path)
{
    QList<DiagramNode *> items;
    QStringList names;
    for (PXEntity *entity : m_system->entities()) {
        auto *item = new ApplicationNode;
        item->setEntity(entity);
        items.append(item);
        // Names and items are filled in step: the same index in both lists belongs to the same
        // entity.
        names.append(entity->value(QStringLiteral("name")));
    }
    const QStringList farOff =
        addPlacedNodes(items, names,
                       DiagramPositions::parse(m_system->knownFiles()->read(path), DiagramPositions::Naming::Application));
    // Fitted only now, because itemsBoundingRect() counts just the items that are in the scene.
    setSceneRect(itemsBoundingRect());
    return farOff;
}

QByteArray ApplicationScene::mapText() const
{
    // In the order of the system's entities, so that an unchanged diagram gives the same bytes.
    QList<DiagramPositions::Line> lines;
    for (const PXEntity *entity : m_system->entities()) {
        if (const ApplicationNode *item = entity->diagramItem())
            lines.append({entity->value(QStringLiteral("name")), item->pos()});
    }
    return DiagramPositions::format(lines);
}

bool ApplicationScene::saveMap(const QString &path) const
{
    return m_system->knownFiles()->replace(path, mapText(), m_system->projectDirectory());
}

const PXMetaInteraction *ApplicationScene::interactionDefinition(PXEntity *object, const QString &interaction,
                                                                 PXEntity *subject) const
{
    // Callers rely on this test: once a definition is returned, both entities have items, which
    // they use without checking again. An entity's call to itself is not drawn.
    if (object == subject || !object->diagramItem() || !subject->diagramItem())
        return nullptr;
    // The same interaction declared again, for another language, is the same call.
    for (const PXMetaInteraction *definition : m_system->metamodel()->interactions.value(interaction)) {
        if (definition->object == interactionType(object) && definition->subject == interactionType(subject))
            return definition;
    }
    return nullptr;
}

void ApplicationScene::addInteraction(PXEntity *object, const QString &interaction, PXEntity *subject)
{
    // The system draws the calls of entities as they join it, before their items
    // exist while it loads; the items' links come with the first parse.
    const PXMetaInteraction *definition = interactionDefinition(object, interaction, subject);
    if (!definition)
        return;
    // The arrow follows the data: with serviceNotGet it runs from subject to object, otherwise
    // from object to subject. removeInteraction and dataFlowsFrom keep the same rule and must
    // change together with this.
    ApplicationNode *source = definition->serviceNotGet ? subject->diagramItem() : object->diagramItem();
    ApplicationNode *target = definition->serviceNotGet ? object->diagramItem() : subject->diagramItem();
    auto *link = new ApplicationLink;
    link->setSource(source);
    link->setTarget(target);
    // Both ends must list the link, since spreadLinks may read either list and removeLinks
    // detaches from both.
    source->addLink(link);
    target->addLink(link);
    link->setPos(0, 0);
    link->updatePosition();
    link->setLabel(interaction);
    addItem(link);
    // Comes last because the grouping reads the ends and the label of the new link.
    spreadLinks(source, target);
}

void ApplicationScene::removeInteraction(PXEntity *object, const QString &interaction, PXEntity *subject)
{
    const PXMetaInteraction *definition = interactionDefinition(object, interaction, subject);
    if (!definition)
        return;
    ApplicationNode *source = definition->serviceNotGet ? subject->diagramItem() : object->diagramItem();
    ApplicationNode *target = definition->serviceNotGet ? object->diagramItem() : subject->diagramItem();
    const QList<DiagramLink *> &links = source->links();
    // Takes out a single link even when several calls share the name, because each call has a link
    // of its own. Of three equal calls two remain, and spreadLinks then shows one of them with
    // count 2.
    const auto found = std::find_if(links.cbegin(), links.cend(), [&](const DiagramLink *link) {
        return link->source() == source && link->target() == target && link->label() == interaction;
    });
    if (found == links.cend())
        return;
    // Read from the iterator before removeLink changes the list, after which the iterator is no
    // longer valid.
    DiagramLink *link = *found;
    source->removeLink(link);
    target->removeLink(link);
    delete link;
    spreadLinks(source, target);
}

void ApplicationScene::clearInteractions(PXEntity *entity)
{
    // All links that end at the item go, whether the entity is the object or the subject of the
    // call.
    if (ApplicationNode *item = entity->diagramItem())
        item->removeLinks();
}

// Shows one link for each label between the two nodes and fans these out. The first link of a
// label represents the rest: it carries their count, and the others are hidden. Everything is
// recomputed on each call, so a link hidden earlier becomes visible when it turns into the first
// of its label.
void ApplicationScene::spreadLinks(DiagramNode *a, DiagramNode *b)
{
    // The links between the two are in the same order in both lists: go through the shorter.
    const QList<DiagramLink *> &links = a->links().size() <= b->links().size() ? a->links() : b->links();
    // Sorted by label, so the order of the curves does not depend on the order in which the calls
    // were added.
    std::map<QString, DiagramLink *> representatives;
    for (DiagramLink *link : links) {
        const bool between = (link->source() == a && link->target() == b) || (link->source() == b && link->target() == a);
        if (!between)
            continue;
        auto found = representatives.find(link->label());
        if (found == representatives.end()) {
            representatives.emplace(link->label(), link);
            link->setCount(1);
            link->setHidden(false);
        } else {
            found->second->setCount(found->second->count() + 1);
            link->setHidden(true);
        }
    }
    const int n = int(representatives.size());
    int i = 0;
    for (const auto &entry : representatives) {
        DiagramLink *link = entry.second;
        // Offsets are 40 apart and centred on zero: one label gives 0, two give -20 and 20, three
        // give -40, 0 and 40.
        const int offset = -20 * (n - 1) + 40 * i++;
        // The offset is counted as seen from a, so a link that starts at b gets the opposite sign:
        // with two labels, the second link gets -20 instead of 20 if it runs from b to a.
        link->setCurveOffset(link->source() == a ? offset : -offset);
        link->updatePosition();
        link->update();
    }
}

QUndoStack *ApplicationScene::undoStack()
{
    return m_system->undoStack();
}

void ApplicationScene::nodeClicked(DiagramNode *node, const QPoint &)
{
    // The entity is null when it has been destroyed before its item, and the signal then means
    // that nothing is selected.
    emit objectSelected(static_cast<ApplicationNode *>(node)->entity());
}

QStringList ApplicationScene::bodyNames(const PXEntity *entity) const
{
    QStringList names;
    // An entity type without a meta entity has no known entry points and so yields no names.
    const PXMetaEntity *meta = m_system->metamodel()->metaEntities.value(entity->type());
    if (!meta)
        return names;
    for (const QString &attribute : meta->entryPoints()) {
        const QString name = entity->value(attribute);
        // An entry point left empty or set to the text NULL refers to no body.
        if (!name.isEmpty() && name != QLatin1String("NULL"))
            names << name;
    }
    return names;
}

void ApplicationScene::nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *event)
{
    const PXEntity *entity = static_cast<ApplicationNode *>(node)->entity();
    if (!entity)
        return;
    QMenu menu(event->widget());
    for (const QString &name : bodyNames(entity)) {
        // A name that no body bears has nothing to open.
        const PXBody *body = m_system->body(name);
        if (!body)
            continue;
        // The name is captured by value because the loop variable is gone when the action is
        // triggered.
        connect(menu.addAction(QStringLiteral("Open ") + body->type() + QStringLiteral(": ") + name),
                &QAction::triggered, m_system, [system = m_system, name] { system->showBody(name); });
    }
    // Delete and Help work on the scene's selection, not on the node passed in here.
    connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this, &ApplicationScene::deleteSelected);
    connect(menu.addAction(QStringLiteral("Help")), &QAction::triggered, this, &ApplicationScene::contextHelp);
    PXPrompt::instance()->menu(&menu, event->screenPos());
}

// Deliberately empty: a click on a link leaves the current selection and the shown properties
// alone.
void ApplicationScene::linkClicked(DiagramLink *, const QPoint &)
{
}

void ApplicationScene::nothingClicked()
{
    emit objectSelected(nullptr);
}

void ApplicationScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The second press of a double click is handled like a single one, so the node is selected
    // before its properties are shown.
    DiagramScene::mousePressEvent(event);
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showPropertiesDock();
}

// A null object, or one that is not an entity, just clears the selection. The scene is compared
// because an entity's item can exist outside this scene.
void ApplicationScene::selectObject(PXObject *object)
{
    clearSelection();
    auto *entity = dynamic_cast<PXEntity *>(object);
    ApplicationNode *item = entity ? entity->diagramItem() : nullptr;
    if (item && item->scene() == this)
        item->setSelected(true);
}

void ApplicationScene::deleteSelected()
{
    QList<ApplicationNode *> items;
    for (QGraphicsItem *item : selectedItems()) {
        if (item->type() == DiagramNode::Type)
            items << static_cast<ApplicationNode *>(item);
    }
    // Nothing to delete makes no step of the history.
    if (!items.isEmpty())
        undoStack()->push(new DeleteEntities(this, items));
    // Announces an empty selection, so that listeners let go of the entities just deleted.
    nothingClicked();
}

void ApplicationScene::contextHelp()
{
    const QList<QGraphicsItem *> selection = selectedItems();
    // Searched from the end, so with several nodes selected the last one in the list decides which
    // help page opens.
    const auto last = std::find_if(selection.rbegin(), selection.rend(),
                                   [](const QGraphicsItem *item) { return item->type() == DiagramNode::Type; });
    if (last == selection.rend())
        return;
    const PXEntity *entity = static_cast<ApplicationNode *>(*last)->entity();
    const PXMetaEntity *meta = entity ? m_system->metamodel()->metaEntities.value(entity->type()) : nullptr;
    PXWorkbench *workbench = PXWorkbench::instance();
    if (meta && workbench)
        workbench->showHelpPage(meta->help(), meta->help());
}

void ApplicationScene::insertNodeAt(const QPointF &scenePos, const QPoint &)
{
    PXMetaEntity *meta = m_system->metamodel()->metaEntities.value(m_entityType);
    // The type set by setEntityMode may have no meta entity, and then nothing is inserted.
    if (!meta)
        return;
    // Component types need the PXComponent class; the kind of the meta entity decides, not the
    // name of the type.
    PXEntity *entity = dynamic_cast<PXMetaComponent *>(meta) ? new PXComponent(m_system) : new PXEntity(m_system);
    entity->setType(m_entityType);
    if (!PXPrompt::instance()->newEntity(entity)) {
        // When the prompt is refused, the entity must release its unique properties while it still
        // exists. Nothing has been pushed yet, so the history stays as it was.
        entity->releaseUniqueProperties();
        delete entity;
        return;
    }
    entity->syncFromProperties();
    auto *item = new ApplicationNode;
    // Position and entity are set before the push, because pushing runs the command at once with
    // the item as it is.
    item->setPos(scenePos);
    item->setEntity(entity);
    undoStack()->push(new CreateEntity(this, item));
}

// Tells whether a definition hands data from the first type to the second. With serviceNotGet,
// subject A and object B, it holds for A to B but not for B to A; without serviceNotGet it is the
// reverse.
bool ApplicationScene::dataFlowsFrom(const PXMetaInteraction *definition, const QString &from, const QString &to)
{
    if (definition->serviceNotGet)
        return definition->subject == from && definition->object == to;
    return definition->subject == to && definition->object == from;
}

QStringList ApplicationScene::interactionChoices(const QString &from, const QString &to) const
{
    const QHash<QString, QList<PXMetaInteraction *>> &interactions = m_system->metamodel()->interactions;
    QStringList names;
    for (auto it = interactions.cbegin(); it != interactions.cend(); ++it) {
        // One fitting definition is enough, so a name declared several times is still offered
        // once.
        const bool joins = std::any_of(it.value().cbegin(), it.value().cend(), [&](const PXMetaInteraction *d) {
            return dataFlowsFrom(d, from, to);
        });
        if (joins)
            names << it.key();
    }
    // A hash has no fixed order, so the names are sorted to keep the menu the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

void ApplicationScene::insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &screenPos)
{
    PXEntity *from = static_cast<ApplicationNode *>(source)->entity();
    PXEntity *to = static_cast<ApplicationNode *>(target)->entity();
    if (!from || !to)
        return;
    const QStringList names = interactionChoices(interactionType(from), interactionType(to));
    // Types that no interaction joins in this direction get no menu at all.
    if (names.isEmpty())
        return;
    QMenu menu;
    for (const QString &name : names)
        menu.addAction(name);
    const QAction *chosen = PXPrompt::instance()->menu(&menu, screenPos);
    // The action belongs to the local menu, so its text is used before the menu goes out of scope.
    if (chosen)
        insertInteraction(chosen->text(), from, to);
}

// Finds the first definition of the name with the wanted serviceNotGet value whose data flows from
// one entity to the other; null when there is none.
const PXMetaInteraction *ApplicationScene::definitionFor(const QString &name, bool put, const PXEntity *from,
                                                         const PXEntity *to) const
{
    for (const PXMetaInteraction *definition : m_system->metamodel()->interactions.value(name)) {
        if (definition->serviceNotGet == put && dataFlowsFrom(definition, interactionType(from), interactionType(to)))
            return definition;
    }
    return nullptr;
}

// A name may have a definition of each kind, and then both calls are inserted. The first argument
// is the entity on the subject side and the last the one on the object side: for data going from A
// to B that is A, put, B and then B, get, A. No link is made here; the scene draws calls in
// addInteraction.
void ApplicationScene::insertInteraction(const QString &name, PXEntity *from, PXEntity *to)
{
    if (const PXMetaInteraction *put = definitionFor(name, true, from, to))
        m_system->insertInteraction(from, put, to);
    if (const PXMetaInteraction *get = definitionFor(name, false, from, to))
        m_system->insertInteraction(to, get, from);
}
