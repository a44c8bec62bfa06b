/*
 * Collects a project's name and folder and checks them before the wizard may go on. The location
 * is built as the location base plus the name: typing a name rebuilds it, and browsing replaces
 * the base. With base /work and name demo the location is /work/demo and projectPath() gives
 * /work/demo/demo.tnx. m_rtosDir stays null when its row is not wanted, and the methods use that
 * to skip the RTOS part.
 */
#include "dialog/ProjectLocationPage.h"

#include "workbench/ProjectLocation.h"
#include "project/PXFileNameLimit.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>

ProjectLocationPage::ProjectLocationPage(QWidget *parent, bool withRtosDir, const QString &copiedProjectFolder)
    : QWizardPage(parent)
    , m_name(new QLineEdit(this))
    , m_location(new QLineEdit(this))
    , m_locationBase(PXSettings::instance()->lastSaveAsDirectory())
    , m_copiedProjectFolder(copiedProjectFolder)
{
    setTitle(tr("New Project"));
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/wizardLogo.png")));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    layout->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 2);
    // Limits the name to letters, digits and underscores, so no separator or dot can get into the
    // paths built from it.
    m_name->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("\\w*")), m_name));
    connect(m_name, &QLineEdit::textEdited, this, &ProjectLocationPage::updateLoc);
    // The asterisk makes the field mandatory: the wizard keeps its button to go on disabled until
    // a name is entered.
    registerField(QStringLiteral("name*"), m_name);

    if (withRtosDir) {
        m_rtosDir = new QLineEdit(PXSettings::instance()->lastRtosDir(), this);
        auto *browseRtos = new QPushButton(tr("Browse"), this);
        connect(browseRtos, &QPushButton::clicked, this, &ProjectLocationPage::browseRtosDir);
        layout->addWidget(new QLabel(tr("RTOS TOPDIR:"), this), 1, 0);
        layout->addWidget(m_rtosDir, 1, 1);
        layout->addWidget(browseRtos, 1, 2);
    }

    m_location->setText(m_locationBase);
    auto *browseLocation = new QPushButton(tr("Browse"), this);
    connect(browseLocation, &QPushButton::clicked, this, &ProjectLocationPage::browse);
    layout->addWidget(new QLabel(tr("Location:"), this), 2, 0);
    layout->addWidget(m_location, 2, 1);
    layout->addWidget(browseLocation, 2, 2);
}

QString ProjectLocationPage::projectPath() const
{
    return m_location->text() + QLatin1Char('/') + m_name->text() + QStringLiteral(".tnx");
}

QString ProjectLocationPage::rtosDir() const
{
    return m_rtosDir ? m_rtosDir->text() : QString();
}

// Builds from the base, not from the present text, so a location typed by hand is replaced at the
// next edit of the name.
void ProjectLocationPage::updateLoc(QString s)
{
    m_location->setText(m_locationBase + QLatin1Char('/') + s);
}

void ProjectLocationPage::browse()
{
    const QString chosen = PXPrompt::instance()->folder(tr("Project Location"), m_location->text());
    if (chosen.isEmpty())
        return;
    m_locationBase = chosen;
    m_location->setText(m_locationBase + QLatin1Char('/') + m_name->text());
    // Remembered at once, even if the wizard is cancelled afterwards.
    PXSettings::instance()->setLastSaveAsDirectory(m_locationBase);
}

void ProjectLocationPage::browseRtosDir()
{
    const QString chosen = PXPrompt::instance()->folder(QString(), m_rtosDir->text());
    if (!chosen.isEmpty())
        m_rtosDir->setText(QDir::toNativeSeparators(chosen));
}

bool ProjectLocationPage::validatePage()
{
    const QString nameRefusal = PXFileNameLimit::refusal(tr("project"), m_name->text(), PXFileNameLimit::projectFileNames());
    // An empty refusal means the check passed. Both are worked out up front, but only the first
    // failure is shown, the name's before the location's.
    for (const QString &refusal : {nameRefusal, ProjectLocation::refusal(m_location->text(), m_copiedProjectFolder)}) {
        if (!refusal.isEmpty()) {
            refuse(refusal);
            return false;
        }
    }
    if (m_rtosDir) {
        // A relative RTOS folder counts from the new location: with /work/demo and "../rtos" the
        // file looked for is /work/rtos/share/metamodel/application.metamodel. An absolute one is
        // used as it stands.
        const QString metamodel = m_rtosDir->text() + QStringLiteral("/share/metamodel/application.metamodel");
        // The location folder does not exist yet: ".." is taken by name.
        if (!QFileInfo::exists(QDir::cleanPath(QDir(m_location->text()).absoluteFilePath(metamodel)))) {
            refuse(tr("This is not RTOS directory.\nSelect another directory"));
            return false;
        }
    }
    return true;
}

void ProjectLocationPage::refuse(const QString &text)
{
    PXPrompt::instance()->warning(QStringLiteral("Korvel"), text);
}
