// The designer as a user runs it, for the tests that stop, signal and kill it in
// the middle of a save: it starts with the project given, renames the hub named
// by the second argument to the third as the Properties dock does, saves the
// system with the sources the rename edited, and ends; exit code 0 when the save
// succeeded. Linked with the stop points of the writes, it stops itself where
// the test's environment says (STOP_AT_RENAME and the like).
#include "KorvelMain.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "view/Properties/PropertyListModel.h"
#include "workbench/MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// A designer that waits for a message box no test answers ends instead of hanging.
const unsigned int longestRunSeconds = 120;

bool renameAndSave(MainWindow &window, const QString &name, const QString &newName)
{
    PXSystem *system = window.project() ? window.project()->system() : nullptr;
    PXEntity *hub = system ? system->entity(name) : nullptr;
    if (!hub) {
        std::fprintf(stderr, "the project did not open with the hub %s\n", qPrintable(name));
        return false;
    }
    PropertyListModel dock(hub);
    for (int row = 0; row < dock.rowCount(); ++row) {
        if (dock.index(row, 0).data().toString() == QLatin1String("name"))
            dock.setData(dock.index(row, 1), newName);
    }
    dock.checkIsValid();
    return system->saveSystem(false);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s project.tnx hub new-name\n", argv[0]);
        return 2;
    }
    ::alarm(longestRunSeconds);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString newName = QString::fromLocal8Bit(argv[3]);
    // The designer takes its one argument as the project to open.
    int designerArguments = 2;
    return korvelMain(designerArguments, argv, [name, newName](MainWindow &window) {
        const bool saved = renameAndSave(window, name, newName);
        QTimer::singleShot(0, [saved] { QApplication::exit(saved ? 0 : 1); });
    });
}
