#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QString>

class FlowDocument;
class PXBody;
class PXEntity;
class PXSystem;
struct FunctionDefinitionInfo;
struct PXMetaInteraction;

// What a system learns from the code of its bodies: the functions the parsers
// report, which entities each body serves (the function index) and which
// entities the code of each body calls (the interaction index), from which the
// interaction arrows are drawn and interaction calls are inserted.
class PXBodies
{
public:
    explicit PXBodies(PXSystem *system);
    PXBodies(const PXBodies &) = delete;
    PXBodies &operator=(const PXBodies &) = delete;

    void functionAdded(FlowDocument *document, const FunctionDefinitionInfo &function);
    void functionRemoved(FlowDocument *document, const QString &name);

    // Entering and leaving the function index, under every entry-point value of the entity.
    void registerEntity(PXEntity *entity);
    void unregisterEntity(PXEntity *entity);
    // The arrows of the calls made by the entity's body, and of the calls made to it.
    void drawOutgoingInteractions(PXEntity *entity);
    void drawIncomingInteractions(PXEntity *entity);
    // How many (body, call) entries name the entity as called.
    int interactionCount(const QString &calledName) const { return m_calledBy.value(calledName).size(); }

    // Writes the call into the subject's body source; false when it did not,
    // and then the user has been told why.
    bool insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object);
    // The places, by document, where the interaction calls of the indexed code
    // name `target` as the entity they act on, an entity of the type given:
    // the start of each target's name. Other calls that name it (a function of
    // the user's, say) are no interactions, and their arguments not the entity.
    QHash<FlowDocument *, QSet<int>> interactionCallPlaces(const QString &target, const QString &entityType) const;

private:
    using Interaction = QPair<QString, QString>; // (calling body name, call name)
    using Call = QPair<QString, QString>; // (call name, called entity name)
    using Calls = QList<Call>;

    QStringList entryPointNames(PXEntity *entity) const;
    QList<PXEntity *> servedEntities(const QString &bodyName) const;
    // Whether the calls of the body's code are indexed and drawn.
    static bool drawsInteractions(const PXBody *body);
    // Counts the calls of one definition into the interaction index and draws
    // their arrows from the entities the body serves; withdrawCalls undoes it.
    // Each costs the definition's calls only, whatever the size of the body.
    void addCalls(const PXBody *body, const Calls &calls);
    void withdrawCalls(const PXBody *body, const Calls &calls);

    PXSystem *m_system;
    QMultiHash<QString, PXEntity *> m_functionIndex;
    // The keys each entity is indexed under, so that taking it out costs no scan.
    QHash<PXEntity *, QStringList> m_functionKeys;
    // The interaction index: how often each body makes each call of an entity,
    // by called entity and, the same counts, by calling body. Each call made is
    // one arrow from every entity the body serves.
    QHash<QString, QHash<Interaction, int>> m_calledBy;
    QHash<QString, QHash<Call, int>> m_callsOfBody;
};
