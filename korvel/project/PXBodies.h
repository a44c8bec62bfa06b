#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTextCursor>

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

    QTextCursor insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object);

private:
    using Interaction = QPair<QString, QString>; // (calling body name, call name)

    QStringList entryPointNames(PXEntity *entity) const;
    QList<PXEntity *> servedEntities(const QString &bodyName) const;
    // Replaces the body's entries of the interaction index by the calls of its
    // definitions, each once, and draws their arrows.
    void refreshInteractions(PXBody *body);

    PXSystem *m_system;
    QMultiHash<QString, PXEntity *> m_functionIndex;
    // The keys each entity is indexed under, so that taking it out costs no scan.
    QHash<PXEntity *, QStringList> m_functionKeys;
    QHash<QString, QSet<Interaction>> m_calledBy;
    QHash<QString, QSet<QString>> m_calledByBody;
};
