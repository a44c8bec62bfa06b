// Writes a picture of the sample project's application diagram with interaction
// calls typed into the code of its bodies, so that the diagram shows its arrows:
// the sampler queues samples that the controller takes, and the dispatcher puts
// commands to its port twice (counted on one arrow) and takes them back.
//   build/bin/korvel_application_screenshots <output folder>
#include "DiagramPicture.h"
#include "diagram/ApplicationDiagram.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Puts the calls into the body of the function that starts with the line, before its loop.
bool typeCalls(const QString &path, const QString &function, const QString &calls)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const int start = text.indexOf(function);
    const int loop = start < 0 ? -1 : text.indexOf(QStringLiteral("    for (;;)"), start);
    if (loop < 0)
        return false;
    text.insert(loop, calls);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

bool typeSampleCalls(const QString &folder)
{
    return typeCalls(folder + QStringLiteral("/Source/Board/sampler.c"), QStringLiteral("void Sampler_main"),
                     QStringLiteral("    L1_PutPacket(Samples, L1_INFINITE_TIMEOUT);\n"))
        && typeCalls(folder + QStringLiteral("/Source/Board/controller.c"), QStringLiteral("void Controller_main"),
                     QStringLiteral("    L1_GetPacket(Samples, L1_INFINITE_TIMEOUT);\n"))
        && typeCalls(folder + QStringLiteral("/Source/Gateway/dispatcher.c"), QStringLiteral("void Dispatcher_main"),
                     QStringLiteral("    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n"
                                    "    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n"
                                    "    L1_GetPacket(Commands, L1_INFINITE_TIMEOUT);\n"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: korvel_application_screenshots <output folder>\n");
        return 2;
    }
    const QString out = app.arguments().at(1);
    QDir().mkpath(out);
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("sample"));
    PXProject sample;
    if (!DiagramPicture::copySample(folder) || !typeSampleCalls(folder)
        || !sample.load(folder + QStringLiteral("/sample.tnx")))
        return 1;
    PXSystem *system = sample.system();
    ApplicationScene *scene = system->applicationScene();
    if (PXEntity *controller = system->entity(QStringLiteral("Controller")))
        controller->diagramItem()->setSelected(true);

    return DiagramPicture::write(scene, QStringLiteral("Application"), ApplicationDiagram::viewRenderHints,
                                 QSize(900, 560), 25, out + QStringLiteral("/korvel-application-sample.png"))
        ? 0
        : 1;
}
