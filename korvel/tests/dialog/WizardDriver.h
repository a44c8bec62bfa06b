#pragma once

#include <QApplication>
#include <QTimer>
#include <QWizard>

#include <functional>

// Acts on the wizard that the code under test runs modally, once its event loop
// is running: fills it in with act, which ends it by pressing a button.
inline void driveNextWizard(const std::function<void(QWizard *)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *wizard = qobject_cast<QWizard *>(QApplication::activeModalWidget());
        if (wizard)
            act(wizard);
    });
}
