/*
 * Asks whether to go on with a build and leaves two separate results: the dialog's result code for
 * Yes or No, and the check box, which can be read after either answer while the box exists.
 * Closing the window counts as No, because QDialog rejects on close.
 */
#include "dialog/BuildMessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

BuildMessageBox::BuildMessageBox(QWidget *parent)
    : QDialog(parent)
    , m_dontAskAgain(new QCheckBox(tr("Don't ask again."), this))
{
    setWindowTitle(tr("Build"));
    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *icon = new QLabel(this);
    // The style supplies both the icon and its size, so the box looks like the platform's message
    // boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    layout->addWidget(icon, 0, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(tr("Build will save all files in project.\nContinue?"), this), 0, 1, Qt::AlignHCenter);
    layout->addWidget(m_dontAskAgain, 1, 0, 1, 2, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

bool BuildMessageBox::dontAskAgain() const
{
    return m_dontAskAgain->isChecked();
}
