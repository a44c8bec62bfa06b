// Feeds arbitrary bytes to the designer as its settings file: the store is filled
// from them as the native store reads its file, every setting that has a reader is
// read, and the main window with every part plugged in starts, shows and closes,
// restoring and saving what it keeps there. No project is opened: the start-up
// action is set to an empty workspace. Crashes, hangs, runaway memory and sanitizer
// findings are failures.
#include "KorvelMain.h"
#include "project/PXSettings.h"
#include "workbench/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;

// The values of the file, as the store would read them, put in place of the store's.
void fillStore(const QByteArray &bytes)
{
    const QString path = folder->filePath(QStringLiteral("input.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    const QSettings read(path, QSettings::IniFormat);
    PXSettings *settings = PXSettings::instance();
    settings->clear();
    for (const QString &key : read.allKeys())
        settings->setValue(key, read.value(key));
    settings->setStartupAction(0);
}

void readEverySetting()
{
    const PXSettings *settings = PXSettings::instance();
    settings->make();
    settings->font();
    settings->tabSpacer();
    settings->buildDontAsk();
    settings->showError();
    settings->defaultProjectDir();
    settings->lastProjectDirectory();
    settings->lastSaveAsDirectory();
    settings->lastRtosDir();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    folder = new QTemporaryDir;
    // The store lives in the fuzzer's own folder, never in the user's.
    qputenv("XDG_CONFIG_HOME", folder->filePath(QStringLiteral("config")).toLocal8Bit());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    new QApplication(*argc, *argv);
    MainWindow::initResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fillStore(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    readEverySetting();
    {
        MainWindow window;
        plugInLayers(window);
        window.show();
        QCoreApplication::processEvents();
    }
    return 0;
}
