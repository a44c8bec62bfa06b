#pragma once

#include "project/PXInteractionView.h"
#include "project/scenes/DiagramScene.h"

class ApplicationNode;
class PXEntity;
class PXObject;
class PXSystem;
struct PXMetaInteraction;

// The diagram of the entities of one system and of the interaction calls that
// their bodies' code makes. It turns clicks and drags into model edits: it
// inserts an entity of the chosen type through its creation dialog, deletes the
// selection, and writes the interaction chosen between two entities into the
// source of the subject's body. Insertions and deletions are undo commands on the
// system's stack. The interaction links are not drawn by the user: the system
// derives them from the parsed code and draws them here, one arrow per
// interaction name between two entities, with the number of calls it stands for.
class ApplicationScene : public DiagramScene, public PXInteractionView
{
    Q_OBJECT
public:
    explicit ApplicationScene(PXSystem *system);

    PXSystem *system() const { return m_system; }
    QString entityType() const { return m_entityType; }
    // The types of entity that can be inserted, one tool each: the meta-model's
    // entity types in its order, each once, where a kind that several meta
    // entities share (such as "hub") stands for those, by name.
    QStringList insertableTypes() const;
    // The type that interaction definitions name the entity by: the kind of a
    // meta entity's entity (a Port is a "hub"), else the entity's own type.
    QString interactionType(const PXEntity *entity) const;

    // Makes the item of every entity, placed as the position file says and the
    // others at their default places; then fits the scene rectangle to them.
    // Gives the names of the entities whose places were too far out.
    QStringList loadMap(const QString &path);
    // The position file's text: the position of every entity item.
    QByteArray mapText() const;
    // Writes the position file; false when it could not be replaced (the user
    // has been told).
    bool saveMap(const QString &path) const;

    // The link of one interaction call of subject on object, by the first
    // definition of that name between their types: from the object to the subject
    // for a "get" and the other way for every other service. Nothing for a call of
    // an entity on itself, an unknown name or an entity without item.
    void addInteraction(PXEntity *object, const QString &interaction, PXEntity *subject) override;
    // Removes one link that addInteraction made for the same call, if there is one.
    void removeInteraction(PXEntity *object, const QString &interaction, PXEntity *subject) override;
    // Removes every link that ends at the entity's item, in both directions.
    void clearInteractions(PXEntity *entity) override;
    // Shows the links between the two items as one arrow per label with its
    // count, the arrows fanned out in the order of their labels.
    void spreadLinks(DiagramNode *a, DiagramNode *b);

    QUndoStack *undoStack() override;
    void nodeClicked(DiagramNode *node, const QPoint &screenPos) override;
    void nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *event) override;
    void linkClicked(DiagramLink *link, const QPoint &screenPos) override;
    void nothingClicked() override;
    void insertNodeAt(const QPointF &scenePos, const QPoint &screenPos) override;
    void insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &screenPos) override;

public slots:
    void deleteSelected();
    void selectObject(PXObject *object);
    void contextHelp();
    // Puts the scene into insertion of an entity of the type.
    void setEntityMode(const QString &type);

signals:
    // The entity the user picked in the diagram; null for empty ground.
    void objectSelected(PXObject *object);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private slots:
    void updateEntity(PXEntity *entity);

private:
    // The first definition of the interaction between the types of the object
    // and the subject, whose direction the call's link takes; null for a call of
    // an entity on itself, an unknown name or an entity without item.
    const PXMetaInteraction *interactionDefinition(PXEntity *object, const QString &interaction,
                                                   PXEntity *subject) const;
    // Whether the definition joins the subject's and the object's types in the
    // direction of the data, from the entity that hands over to the receiver.
    static bool dataFlowsFrom(const PXMetaInteraction *definition, const QString &from, const QString &to);
    // The names of the interactions that a drag from an entity of one type to an
    // entity of another may insert, sorted, each once however many of its
    // definitions (one per language) match.
    QStringList interactionChoices(const QString &from, const QString &to) const;
    // Writes one call of the interaction for each direction of the data that its
    // definitions allow between the two: a "put" into the body of the entity the
    // drag came from, a "get" into the body of the one it went to. Each is an
    // edit of its source alone, undone in that source's page: the diagram's
    // history takes no step for it.
    void insertInteraction(const QString &name, PXEntity *from, PXEntity *to);
    // The first definition of the name for the direction; the model writes its
    // call in the form of the language of the subject's body.
    const PXMetaInteraction *definitionFor(const QString &name, bool put, const PXEntity *from,
                                           const PXEntity *to) const;
    // The names of the bodies whose code runs for the entity.
    QStringList bodyNames(const PXEntity *entity) const;

    PXSystem *m_system;
    QString m_entityType;
};
