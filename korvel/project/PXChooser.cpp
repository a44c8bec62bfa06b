/*
 * Keeps one process-wide place through which the user is asked: instance() gives the pointer that
 * install() stored last, or a function-local dialog object while that pointer is null.
 */
#include "PXChooser.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Not owned, so whoever installed a chooser must call install(nullptr) before destroying it, or
// instance() hands out a dangling pointer.
PXChooser *installed = nullptr;
} // namespace

PXChooser *PXChooser::instance()
{
    static PXDialogChooser dialogs;
    return installed ? installed : &dialogs;
}

void PXChooser::install(PXChooser *chooser)
{
    installed = chooser;
}

QString PXDialogChooser::text(const QString &title, const QString &label)
{
    bool accepted = false;
    const QString entered = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    return accepted ? entered : QString();
}

QString PXDialogChooser::folder(const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
}

QString PXDialogChooser::file(const QString &title, const QString &start, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

void PXDialogChooser::information(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}
