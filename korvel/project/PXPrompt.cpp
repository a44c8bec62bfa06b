#include "PXPrompt.h"

#include <QMessageBox>
#include <QProgressDialog>

namespace {
PXPrompt *installed = nullptr;
} // namespace

PXPrompt *PXPrompt::instance()
{
    static PXMessageBoxPrompt messageBoxes;
    return installed ? installed : &messageBoxes;
}

void PXPrompt::install(PXPrompt *prompt)
{
    installed = prompt;
}

std::optional<PXNewEntryPoint> PXPrompt::newEntryPoint(PXSystem *, QWidget *, const PXEntryPointMetaAttribute *)
{
    return std::nullopt;
}

QString PXPrompt::newMemoryGroup(PXSystem *, QWidget *)
{
    return QString();
}

PXPrompt::Answer PXMessageBoxPrompt::question(const QString &title, const QString &text)
{
    switch (QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

void PXMessageBoxPrompt::warning(const QString &title, const QString &text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void PXMessageBoxPrompt::critical(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

bool PXMessageBoxPrompt::editProjectSettings(PXSystem *)
{
    return false;
}

PXMessageBoxPrompt::PXMessageBoxPrompt() = default;

PXMessageBoxPrompt::~PXMessageBoxPrompt() = default;

void PXMessageBoxPrompt::beginProgress(const QString &label, int maximum)
{
    m_progress = std::make_unique<QProgressDialog>(label, QString(), 0, maximum, nullptr, Qt::CustomizeWindowHint);
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setValue(0);
    m_progress->show();
}

void PXMessageBoxPrompt::advanceProgress()
{
    if (m_progress)
        m_progress->setValue(m_progress->value() + 1);
}

void PXMessageBoxPrompt::endProgress()
{
    m_progress.reset();
}
