/*
 * Builds the about box once in its constructor: logo, text and button stand centred in one column,
 * and the button accepts the dialog, which ends its exec(). All widgets are children of the dialog
 * and are deleted with it.
 */
#include "dialog/AboutDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Korvel"));
    auto *layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("<img src=\":/aboutLogo.png\">"), this), 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("<p align=\"center\"><b>Korvel</b></p>        "
                                           "<p align=\"center\">Version 1.6.9.0</p>"),
                            this);
    connect(text, &QLabel::linkActivated, this, &AboutDialog::openLink);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void AboutDialog::openLink(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}
