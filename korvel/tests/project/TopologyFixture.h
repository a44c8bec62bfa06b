/*
 * Builds small systems as XML text, opens them and lays their nodes out in a row for tests of the
 * topology diagram. The static methods return fragments that a test joins and passes to open,
 * which wraps them in a system element; openSystem takes a whole document instead. The system and
 * scene pointers stay null until an opening succeeds and belong to the project held in files, so
 * item may be used only after that.
 */
#pragma once

#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchRecorder.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QFile>
#include <QGraphicsView>

// A system of posix32 nodes, each with a UART driver and the link ports p0 to p3,
// and optionally the sample's node group; the topology scene holds an item per
// node, moved 200 units apart in the order of the node list, and an item per link.
class TopologyFixture
{
public:
    PromptRecorder prompt;
    WorkbenchRecorder workbench;
    // Declared after the two recorders and therefore destroyed before them, so the workbench is
    // still installed while the project goes.
    SystemFixture files;
    PXSystem *system = nullptr;
    TopologyScene *scene = nullptr;

    static QByteArray node(const QString &name, const QString &entities = QString())
    {
        QString ports;
        for (int i = 0; i < 4; ++i) {
            // The single arg call fills in both places of %1, so port p2 also gets channel 2.
            ports += QStringLiteral("<linkPort type=\"uart\" name=\"p%1\"><structure type=\"L1_UartLinkPort\" "
                                    "label=\"link\"><field name=\"channel\" type=\"integer\" value=\"%1\"/>"
                                    "</structure></linkPort>")
                         .arg(i);
        }
        // The three texts are substituted in one pass, so a percent sign followed by a digit
        // inside the entities stays as it is.
        return QStringLiteral("<node name=\"%1\" type=\"posix32\"><rxPacketPoolSize value=\"8\"/>"
                              "<kernelPacketPoolSize value=\"4\"/><properties/><CFLAGS/><LDFLAGS/>%2"
                              "<deviceDriver type=\"UART\" name=\"uart0\"><structure type=\"L1_UartDriver\" "
                              "label=\"config\"><field name=\"baudRate\" type=\"integer\" value=\"115200\"/>"
                              "</structure>%3</deviceDriver></node>\n")
            .arg(name, entities, ports)
            .toUtf8();
    }

    static QByteArray task(const QString &name)
    {
        return QStringLiteral("<task name=\"%1\"><entrypoint value=\"%1Body\"/><arguments value=\"NULL\"/>"
                              "<priority value=\"10\"/><stackSize value=\"2048\"/><status value=\"L1_STARTED\"/></task>")
            .arg(name)
            .toUtf8();
    }

    static QByteArray link(const QString &source, const QString &sourcePort, const QString &target,
                           const QString &targetPort, const QString &kind = "bidirectional")
    {
        return QStringLiteral("<netLink source=\"%1\" target=\"%3\" sourcePort=\"%2\" targetPort=\"%4\" kind=\"%5\"/>\n")
            .arg(source, sourcePort, target, targetPort, kind)
            .toUtf8();
    }

    // The sample system with the nodes and links of the sample project.
    static QByteArray sampleSystem()
    {
        // The sample file spells its placeholder differently; it is renamed to the one that
        // SystemFixture replaces with the installation folder.
        QFile sample(FIXTURES_DIR "/projects/sample/Configuration/sample.system");
        sample.open(QIODevice::ReadOnly);
        return sample.readAll().replace("@RTOS_DIR@", "@RTOS@");
    }

    bool open(const QByteArray &children)
    {
        return openSystem("<?xml version=\"1.0\"?>\n<system rtosDir=\"@RTOS@\" version=\"1.8.0\">\n" + children
                          + "</system>\n");
    }

    bool openSystem(const QByteArray &text)
    {
        PXProject *project = files.open(text);
        if (!project)
            return false;
        system = project->system();
        scene = system->topologyScene();
        const QList<PXNode *> nodes = system->nodes();
        for (int i = 0; i < nodes.size(); ++i)
            nodes.at(i)->diagramItem()->setPos(200 * i, 0);
        // A link joins two nodes, so the links are updated after the last node has moved.
        for (PXNode *node : nodes)
            node->diagramItem()->updateLinks();
        return true;
    }

    // The name must belong to a node of the opened system, as the node found is used unchecked.
    TopologyNode *item(const QString &fullName) const { return system->node(fullName)->diagramItem(); }
    QString path(const QString &relative) const { return files.path(relative); }

    QByteArray fileText(const QString &relative) const
    {
        // The marker tells a file that cannot be read from an empty one.
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Fills in the new node's or group's name, and the link's ports, and accepts.
    void acceptWith(const QString &name, const QString &end1 = QString(), const QString &end2 = QString())
    {
        // The lambda holds copies of the texts, so it stays valid after this method returns. With
        // a first end point given, the name is ignored.
        prompt.dialogAnswer = [=](PXObject *object) {
            if (!end1.isEmpty()) {
                object->setValue("endPoint1", end1);
                object->setValue("endPoint2", end2);
            } else {
                object->setValue("name", name);
            }
            return true;
        };
    }
};
