// Feeds arbitrary bytes to the designer as the system description of a project
// that uses the sample installation ("@RTOS_DIR@" in them names it): the project
// loads, and when it does, every value of its nodes, node groups and entities is
// read, every label of the application diagram drawn from them, and the
// description written out again; then the project goes. Refusals are expected;
// crashes, hangs and sanitizer findings are not.
#include "PromptRecorder.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemFile.h"
#include "project/scenes/ApplicationNode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;
PromptRecorder *prompt = nullptr;

bool writeFile(const QString &relative, const QByteArray &bytes)
{
    QFile file(folder->filePath(relative));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

void readValues(const PXObject *object)
{
    const PXObject::PropertyHash properties = object->propertyHash();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        object->value(it.key());
}

void readEverything(PXSystem *system)
{
    for (const PXNode *node : system->nodes()) {
        node->fullName();
        readValues(node);
    }
    for (const KDNodeGroup *group : system->nodeGroups())
        readValues(group);
    for (const PXEntity *entity : system->entities()) {
        readValues(entity);
        if (const ApplicationNode *item = entity->diagramItem())
            item->labelText();
    }
    PXSystemFile(system).document();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    new QApplication(*argc, *argv);
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath(QStringLiteral("Configuration"));
    writeFile(QStringLiteral("sample.tnx"), "<project systemRelativePath=\"Configuration/sample.system\"/>");
    prompt = new PromptRecorder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray system(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (!writeFile(QStringLiteral("Configuration/sample.system"), system.replace("@RTOS_DIR@", SAMPLE_RTOS_DIR)))
        return 0;
    prompt->calls.clear();
    PXProject project;
    if (project.load(folder->filePath(QStringLiteral("sample.tnx"))))
        readEverything(project.system());
    return 0;
}
