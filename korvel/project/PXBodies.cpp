#include "project/PXBodies.h"

#include "editor/FlowDocument.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXInteractionView.h"
#include "project/PXMetaEntity.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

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
    body->addFunction(record);
    emit m_system->functionAddedToBody(body, function.name);
    if (body->type() == QLatin1String("abortHandler"))
        return;
    PXInteractionView *view = m_system->interactionView();
    for (PXEntity *served : servedEntities(body->name())) {
        if (view)
            view->clearInteractions(served);
        drawIncomingInteractions(served);
    }
    refreshInteractions(body);
}

void PXBodies::functionRemoved(FlowDocument *document, const QString &name)
{
    PXBody *body = m_system->body(document->bodyName());
    if (!body)
        return;
    body->removeFunction(name, document->path());
    emit m_system->functionRemovedFromBody(body, name);
    if (body->type() == QLatin1String("abortHandler"))
        return;
    if (PXInteractionView *view = m_system->interactionView()) {
        for (PXEntity *served : servedEntities(body->name()))
            view->clearInteractions(served);
    }
    refreshInteractions(body);
}

void PXBodies::refreshInteractions(PXBody *body)
{
    const QString bodyName = body->name();
    for (const QString &called : m_calledByBody.take(bodyName)) {
        QSet<Interaction> &entries = m_calledBy[called];
        for (auto it = entries.begin(); it != entries.end();)
            it = it->first == bodyName ? entries.erase(it) : std::next(it);
        if (entries.isEmpty())
            m_calledBy.remove(called);
    }
    PXInteractionView *view = m_system->interactionView();
    const QList<PXEntity *> callers = servedEntities(bodyName);
    QSet<QString> &calledNames = m_calledByBody[bodyName];
    for (const PXFunctionRecord *record : body->definitions()) {
        for (const QPair<QString, QString> &call : record->calls) {
            m_calledBy[call.second].insert(Interaction(bodyName, call.first));
            calledNames.insert(call.second);
            PXEntity *called = m_system->entity(call.second);
            if (!called || !view)
                continue;
            for (PXEntity *caller : callers)
                view->addInteraction(called, call.first, caller);
        }
    }
    if (calledNames.isEmpty())
        m_calledByBody.remove(bodyName);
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
        if (it.value())
            served.prepend(it.value());
    }
    return served;
}

void PXBodies::registerEntity(PXEntity *entity)
{
    QStringList &keys = m_functionKeys[entity];
    for (const QString &attribute : entryPointNames(entity)) {
        const QString function = entity->value(attribute);
        m_functionIndex.insert(function, entity);
        keys.append(function);
    }
}

void PXBodies::unregisterEntity(PXEntity *entity)
{
    for (const QString &function : m_functionKeys.take(entity))
        m_functionIndex.remove(function, entity);
}

void PXBodies::drawOutgoingInteractions(PXEntity *entity)
{
    PXInteractionView *view = m_system->interactionView();
    const QStringList entryPoints = entryPointNames(entity);
    if (!view || entryPoints.isEmpty())
        return;
    const PXBody *body = m_system->body(entity->value(entryPoints.first()));
    if (!body)
        return;
    for (const PXFunctionRecord *record : body->definitions()) {
        for (const QPair<QString, QString> &call : record->calls) {
            if (PXEntity *called = m_system->entity(call.second))
                view->addInteraction(called, call.first, entity);
        }
    }
}

void PXBodies::drawIncomingInteractions(PXEntity *entity)
{
    PXInteractionView *view = m_system->interactionView();
    if (!view)
        return;
    for (const Interaction &interaction : m_calledBy.value(entity->value(QStringLiteral("name")))) {
        for (PXEntity *caller : servedEntities(interaction.first))
            view->addInteraction(entity, interaction.second, caller);
    }
}

QTextCursor PXBodies::insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object)
{
    const QStringList entryPoints = entryPointNames(subject);
    if (entryPoints.isEmpty()) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"), QStringLiteral("There is no body to add the interaction to."));
        return QTextCursor();
    }
    PXBody *body = m_system->body(subject->value(entryPoints.first()));
    if (!body) {
        PXPrompt::instance()->warning(QStringLiteral("Error inserting Interaction"), QStringLiteral("The Task has no body!"));
        return QTextCursor();
    }
    const QTextCursor call = body->insertInteraction(subject, interaction, object);
    if (call.isNull()) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"),
                                      QStringLiteral("Could not find the place where to insert the interaction."));
    }
    return call;
}
