#pragma once

#include "diagram/DiagramPage.h"

class ApplicationScene;

// The page "Application": the system's application scene, with a tool bar of the
// arrow, one tool per entity type of the meta-model, which inserts an entity of
// that type, and the interaction tool, which draws from one entity to another to
// write an interaction call into the code of the subject's body.
class ApplicationDiagram : public DiagramPage
{
    Q_OBJECT
public:
    ApplicationDiagram(PXSystem *system, MainWindow *mainWindow);

    // How the page's view draws its scene.
    static constexpr QPainter::RenderHints viewRenderHints = QPainter::Antialiasing;

    // The factory the main window opens the page with.
    static MainWindowPage *create(PXSystem *system, MainWindow *mainWindow);

    QAction *interactionAction() const { return m_interactionAction; }

    void deleteSelected() override;
    void contextHelp() override;

private:
    void buildToolBar();

    ApplicationScene *m_scene;
    QAction *m_interactionAction = nullptr;
};
