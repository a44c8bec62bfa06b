/*
 * Shows an error and blocks until the user closes the box.
 */
#include "widgets/errorprompt.h"

#include <QMessageBox>

void MessageBoxErrorPrompt::showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Rolvan Error"), text, QMessageBox::Ok);
}
