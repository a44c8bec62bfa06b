/*
 * Keeps track of which function bodies call which entities and draws those calls as interactions.
 * functionAdded and functionRemoved update two count tables, one by called entity and one by
 * calling body, and the view if there is one. registerEntity links entry-point functions to
 * entities, so that a body's calls can be shown for the entities it serves. The tables count calls
 * even when nothing can be drawn yet, which lets the draw methods add an entity's interactions
 * later.
 */
#include "project/PXBodies.h"

#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXInteractionView.h"
#include "project/PXMetaEntity.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QTextCursor>

#include <algorithm>

namespace {
// Counts one occurrence less of the key; a count that reaches zero leaves the
// table, and so does a table that empties.
template<typename Key>
void countDown(QHash<QString, QHash<Key, int>> &tables, const QString &table, const Key &key)
{
    const auto found = tables.find(table);
    if (found == tables.end())
        return;
    // An unknown key is ignored. The count is lowered inside the condition: 2 becomes 1 and stays,
    // 1 becomes 0 and is erased.
    const auto count = found->find(key);
    if (count != found->end() && --*count == 0)
        found->erase(count);
    if (found->isEmpty())
        tables.erase(found);
}
} // namespace

PXBodies::PXBodies(PXSystem *system)
    : m_system(system)
{
}

void PXBodies::functionAdded(FlowDocument *document, const FunctionDefinitionInfo &function)
{
    PXBody *body = m_system->body(document->bodyName());
    if (!body)
        return;
    auto *record = new PXFunctionRecord;
    record->name = function.name;
    record->file = document->path();
    record->calls = function.calls;
    record->node = function.node;
    record->document = document;
    // The replaced record lives until the end of this method, so its calls can be withdrawn before
    // the new ones are counted. With two old calls and one new call to the same target, the count
    // goes 2, 0, 1.
    const std::unique_ptr<PXFunctionRecord> replaced = body->addFunction(record);
    emit m_system->functionAddedToBody(body, function.name);
    if (replaced)
        withdrawCalls(body, replaced->calls);
    addCalls(body, record->calls);
}

void PXBodies::functionRemoved(FlowDocument *document, const QString &name)
{
    PXBody *body = m_system->body(document->bodyName());
    if (!body)
        return;
    // Name and path together pick the definition, as another file may define the same name.
    // Without a matching record the signal still goes out, but no calls are withdrawn.
    const std::unique_ptr<PXFunctionRecord> removed = body->removeFunction(name, document->path());
    emit m_system->functionRemovedFromBody(body, name);
    if (removed)
        withdrawCalls(body, removed->calls);
}

bool PXBodies::drawsInteractions(const PXBody *body)
{
    // addCalls and withdrawCalls both ask this, so an abort handler neither adds to the counts nor
    // takes from them.
    return body->type() != QLatin1String("abortHandler");
}

void PXBodies::addCalls(const PXBody *body, const Calls &calls)
{
    if (!drawsInteractions(body))
        return;
    const QString bodyName = body->name();
    PXInteractionView *view = m_system->interactionView();
    const QList<PXEntity *> callers = view ? servedEntities(bodyName) : QList<PXEntity *>();
    for (const Call &call : calls) {
        // One table goes from target to body and operation, the other from body to operation and
        // target. If a body that serves two entities calls X once, both counts rise by 1, and two
        // interactions are drawn when the view and X exist.
        ++m_calledBy[call.second][Interaction(bodyName, call.first)];
        ++m_callsOfBody[bodyName][call];
        if (PXEntity *called = view ? m_system->entity(call.second) : nullptr) {
            for (PXEntity *caller : callers)
                view->addInteraction(called, call.first, caller);
        }
    }
}

void PXBodies::withdrawCalls(const PXBody *body, const Calls &calls)
{
    if (!drawsInteractions(body))
        return;
    const QString bodyName = body->name();
    PXInteractionView *view = m_system->interactionView();
    const QList<PXEntity *> callers = view ? servedEntities(bodyName) : QList<PXEntity *>();
    for (const Call &call : calls) {
        countDown(m_calledBy, call.second, Interaction(bodyName, call.first));
        countDown(m_callsOfBody, bodyName, call);
        if (PXEntity *called = view ? m_system->entity(call.second) : nullptr) {
            for (PXEntity *caller : callers)
                view->removeInteraction(called, call.first, caller);
        }
    }
}

QStringList PXBodies::entryPointNames(PXEntity *entity) const
{
    const PXMetaEntity *meta = m_system->metamodel()->metaEntities.value(entity->type());
    return meta ? meta->entryPoints() : QStringList();
}

QList<PXEntity *> PXBodies::servedEntities(const QString &bodyName) const
{
    QList<PXEntity *> served;
    // The index gives the latest entry first; the entities are visited in the order they came.
    for (auto it = m_functionIndex.find(bodyName); it != m_functionIndex.end() && it.key() == bodyName; ++it) {
        // Prepending reverses the index: entities registered as A, B are found as B, A and
        // returned as A, B.
        if (it.value())
            served.prepend(it.value());
    }
    return served;
}

void PXBodies::registerEntity(PXEntity *entity)
{
    // The function names are remembered because the attributes may change later. The index follows
    // such a change only when the entity is unregistered and registered again.
    QStringList &keys = m_functionKeys[entity];
    for (const QString &attribute : entryPointNames(entity)) {
        const QString function = entity->value(attribute);
        m_functionIndex.insert(function, entity);
        keys.append(function);
    }
}

void PXBodies::unregisterEntity(PXEntity *entity)
{
    // take also drops the entity's remembered names, so a second call finds nothing. Removing by
    // key and value leaves other entities with the same function in the index.
    for (const QString &function : m_functionKeys.take(entity))
        m_functionIndex.remove(function, entity);
}

void PXBodies::drawOutgoingInteractions(PXEntity *entity)
{
    PXInteractionView *view = m_system->interactionView();
    const QStringList entryPoints = entryPointNames(entity);
    if (!view || entryPoints.isEmpty())
        return;
    // Only the first entry point is used. value gives a copy, so the loop does not depend on the
    // table staying unchanged.
    const QHash<Call, int> calls = m_callsOfBody.value(entity->value(entryPoints.first()));
    for (auto call = calls.cbegin(); call != calls.cend(); ++call) {
        if (PXEntity *called = m_system->entity(call.key().second)) {
            for (int made = 0; made < call.value(); ++made)
                view->addInteraction(called, call.key().first, entity);
        }
    }
}

void PXBodies::drawIncomingInteractions(PXEntity *entity)
{
    PXInteractionView *view = m_system->interactionView();
    if (!view)
        return;
    const QHash<Interaction, int> callers = m_calledBy.value(entity->value(QStringLiteral("name")));
    for (auto interaction = callers.cbegin(); interaction != callers.cend(); ++interaction) {
        // Every entity that the calling body serves gets its own interactions: two calls from a
        // body that serves two entities draw four.
        for (PXEntity *caller : servedEntities(interaction.key().first)) {
            for (int made = 0; made < interaction.value(); ++made)
                view->addInteraction(entity, interaction.key().second, caller);
        }
    }
}

QHash<FlowDocument *, QSet<int>> PXBodies::interactionCallPlaces(const QString &target,
                                                                  const QString &entityType) const
{
    const PXSystemMetamodel *metamodel = m_system->metamodel();
    const auto isPlace = [&](const QString &callName, const QString &called) {
        return called == target && metamodel->isInteractionOn(callName, entityType);
    };
    QHash<FlowDocument *, QSet<int>> places;
    QSet<QString> visited;
    const QHash<Interaction, int> callers = m_calledBy.value(target);
    for (auto interaction = callers.cbegin(); interaction != callers.cend(); ++interaction) {
        const QString bodyName = interaction.key().first;
        // The table has one key per body and operation, so a body that calls the target by two
        // operations turns up twice; visited lets it through once.
        const PXBody *body = visited.contains(bodyName) ? nullptr : m_system->body(bodyName);
        visited.insert(bodyName);
        if (!body)
            continue;
        for (const PXFunctionRecord *record : body->definitions()) {
            // The calls stored in the record rule out definitions that do not reach the target
            // before the document is asked for its calls.
            const bool callsTarget = std::any_of(record->calls.cbegin(), record->calls.cend(),
                                                 [&isPlace](const Call &call) { return isPlace(call.first, call.second); });
            if (!callsTarget || !record->document)
                continue;
            // Two bodies sharing a file report its definitions twice; the set keeps each place once.
            for (const ParsedCall &call : record->document->calls(record->node)) {
                if (isPlace(call.operation, call.target))
                    places[record->document].insert(call.targetStart);
            }
        }
    }
    return places;
}

bool PXBodies::insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object)
{
    const QStringList entryPoints = entryPointNames(subject);
    if (entryPoints.isEmpty()) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"), QStringLiteral("There is no body to add the interaction to."));
        return false;
    }
    // The first entry point decides the body, as in drawOutgoingInteractions. This method does not
    // change the count tables itself.
    PXBody *body = m_system->body(subject->value(entryPoints.first()));
    if (!body) {
        PXPrompt::instance()->warning(QStringLiteral("Error inserting Interaction"), QStringLiteral("The Task has no body!"));
        return false;
    }
    if (!body->insertInteraction(subject, interaction, object)) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"),
                                      QStringLiteral("Could not find the place where to insert the interaction."));
        return false;
    }
    return true;
}
