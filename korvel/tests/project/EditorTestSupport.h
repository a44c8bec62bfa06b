#pragma once

#include "PromptRecorder.h"
#include "project/PXProject.h"
#include "SystemFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Counts the change signals of an editor widget, as the property list's
// delegate receives them in its slot sync().
class SyncCounter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    void sync() { ++count; }
};

// The texts of a combo box's items, in order.
inline QStringList comboItems(const QComboBox *comboBox)
{
    QStringList result;
    for (int i = 0; i < comboBox->count(); ++i)
        result << comboBox->itemText(i);
    return result;
}

// An open project with a prompt recorder installed, and a parent widget for the
// editors under test (destroyed first).
struct EditorFixture
{
    PromptRecorder prompt;
    SystemFixture project;
    PXSystem *system = nullptr;
    QWidget parent;

    // Opens the system description; false when it does not open.
    bool open(const QByteArray &systemText)
    {
        PXProject *opened = project.open(systemText);
        system = opened ? opened->system() : nullptr;
        return system;
    }
};

// Acts on the modal dialog that the code under test opens, once the dialog's
// event loop runs; act ends the dialog (a dialog of another class is closed).
template <class Dialog>
void driveNextModal(const std::function<void(Dialog *)> &act)
{
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<Dialog *>(modal))
            act(dialog);
        else if (modal)
            modal->close();
    });
}
