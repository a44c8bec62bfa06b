#pragma once

#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchRecorder.h"
#include "editor/FlowDocument.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationLink.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

#include <QFile>

// A system of one posix32 node "Gateway" with the tasks Dispatcher (whose body
// DispatcherBody lives in Source/Gateway/dispatcher.c) and Relay, the interrupt
// routine Alarm, and the Port hubs Commands and Replies, unless other entities
// are given; the application scene holds an item per entity.
class ApplicationFixture
{
public:
    PromptRecorder prompt;
    WorkbenchRecorder workbench;
    SystemFixture files;
    PXSystem *system = nullptr;
    ApplicationScene *scene = nullptr;

    static QByteArray defaultEntities()
    {
        return "<task name=\"Dispatcher\"><entrypoint value=\"DispatcherBody\"/><status value=\"L1_STARTED\"/></task>"
               "<task name=\"Relay\"><entrypoint value=\"NULL\"/></task>"
               "<InterruptServiceRoutine name=\"Alarm\"><isr_body value=\"\"/></InterruptServiceRoutine>"
               "<hub name=\"Commands\" type=\"Port\" version=\"1.0\"><properties/></hub>"
               "<hub name=\"Replies\" type=\"Port\" version=\"1.0\"><properties/></hub>";
    }

    static QByteArray systemText(const QByteArray &entities = defaultEntities(), const QByteArray &rtos = "@RTOS@")
    {
        return "<?xml version=\"1.0\"?>\n<system rtosDir=\"" + rtos
               + "\" version=\"1.8.0\">\n<node name=\"Gateway\" type=\"posix32\"><properties/><CFLAGS/><LDFLAGS/>"
               + entities
               + "</node>\n<bodies><body name=\"DispatcherBody\" entryPoint=\"Dispatcher_main\" type=\"entrypoint\">"
                 "<sourceFiles><sourceFile value=\"Source/Gateway/dispatcher.c\"/></sourceFiles></body></bodies>\n"
                 "</system>\n";
    }

    bool open(const QByteArray &text = systemText())
    {
        PXProject *project = files.open(text);
        if (!project)
            return false;
        system = project->system();
        scene = system->applicationScene();
        return true;
    }

    ApplicationNode *item(const QString &name) const
    {
        PXEntity *entity = system->entity(name);
        return entity ? entity->diagramItem() : nullptr;
    }

    // The links that end at the entity's item, as "source>target:label" with
    // "*count" for a count above 1 and "(hidden)" for a hidden one.
    QStringList links(const QString &name) const
    {
        QStringList described;
        for (const DiagramLink *link : item(name)->links()) {
            described << QStringLiteral("%1>%2:%3%4%5")
                             .arg(nameOf(link->source()), nameOf(link->target()), link->label(),
                                  link->count() > 1 ? QStringLiteral("*%1").arg(link->count()) : QString(),
                                  link->isHidden() ? QStringLiteral("(hidden)") : QString());
        }
        return described;
    }

    static QString nameOf(const DiagramNode *node)
    {
        return static_cast<const ApplicationNode *>(node)->entity()->value("name");
    }

    // The dispatcher's body source with the text, parsed, so that the system knows its calls.
    FlowDocument *parseDispatcher(const QString &text)
    {
        const QString path = files.path("Source/Gateway/dispatcher.c");
        if (!document) {
            files.writeFile("Source/Gateway/dispatcher.c", text.toUtf8());
            document = system->watchSourceFile(path, "DispatcherBody");
            document->documentLayout();
        } else {
            document->setPlainText(text);
        }
        document->parse();
        return document;
    }

    FlowDocument *document = nullptr;
};
