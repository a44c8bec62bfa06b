/*
 * Shows the stored preferences for editing and writes them back only on OK. The constructor builds
 * the three pages from PXSettings, each with an entry in the list that carries its page index.
 * Until accept() runs, changes live only in the widgets and in m_pendingFont, so Cancel has
 * nothing to restore. accept() first checks the tab width, then stores everything and closes.
 */
#include "dialog/OptionsDialog.h"

#include "editor/TabExpansion.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QToolButton>
#include <QTreeWidget>

OptionsDialog::OptionsDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options"));
    auto *layout = new QGridLayout(this);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *list = new QTreeWidget(this);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    layout->addWidget(list, 0, 0);
    // Must exist before the page builders run, because addPage() puts each page into it.
    m_pages = new QStackedLayout;
    layout->addLayout(m_pages, 0, 1);
    connect(list, &QTreeWidget::currentItemChanged, this, &OptionsDialog::changePage);

    buildUserInterfacePage(list);
    buildEditorPage(list);
    buildBuildSystemPage(list);
    list->setCurrentItem(list->topLevelItem(0));
    // As wide as the longest page name.
    list->resizeColumnToContents(0);
    // The frame is drawn on both sides of the column, hence twice its width: a column of 140 with
    // a frame of 1 gives 142.
    list->setFixedWidth(list->columnWidth(0) + 2 * list->frameWidth());

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(m_buttonBox, 1, 0, 1, 2);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

OptionsDialog::~OptionsDialog() = default;

// The item stores the page's stack index under Qt::UserRole, where changePage() reads it, so the
// list does not depend on its rows matching the stack's order.
QGridLayout *OptionsDialog::addPage(QTreeWidget *list, const QString &name)
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const int index = m_pages->addWidget(page);
    auto *item = new QTreeWidgetItem(list);
    item->setData(0, Qt::DisplayRole, name);
    item->setData(0, Qt::UserRole, index);
    return grid;
}

// Call it after the page's last widget. With rows 0 to 3 filled rowCount() is 4, so the empty row
// 4 takes all spare height and the fields stay together at the top.
void OptionsDialog::endPage(QGridLayout *grid)
{
    grid->setRowStretch(grid->rowCount(), 1);
}

void OptionsDialog::addBrowseButton(QGridLayout *grid, int row, const QString &name, void (OptionsDialog::*slot)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    grid->addWidget(button, row, 1);
    connect(button, &QToolButton::clicked, this, slot);
}

void OptionsDialog::buildUserInterfacePage(QTreeWidget *list)
{
    PXSettings *settings = PXSettings::instance();
    QGridLayout *grid = addPage(list, QStringLiteral("User Interface"));
    grid->addWidget(new QLabel(tr("At startup:"), this), 0, 0);
    m_startupChooser = new QComboBox(this);
    m_startupChooser->setObjectName(QStringLiteral("startupChooser"));
    // The entry's position is itself the stored value: 0 for an empty workspace, 1 for the last
    // project. Reordering the entries would change what existing settings mean.
    m_startupChooser->addItems({QStringLiteral("Empty workspace"), QStringLiteral("Load last loaded project")});
    m_startupChooser->setCurrentIndex(settings->startupAction());
    grid->addWidget(m_startupChooser, 1, 0);
    grid->addWidget(new QLabel(tr("Automatically, save all changes before building:"), this), 2, 0);
    m_buildChooser = new QComboBox(this);
    m_buildChooser->setObjectName(QStringLiteral("buildChooser"));
    m_buildChooser->addItems({QStringLiteral("No, prompt user"), QStringLiteral("Yes")});
    // Used as an index too: 0 selects "No, prompt user" and 1 selects "Yes", and accept() stores
    // the index back.
    m_buildChooser->setCurrentIndex(settings->buildDontAsk());
    grid->addWidget(m_buildChooser, 3, 0);
    endPage(grid);
}

void OptionsDialog::buildEditorPage(QTreeWidget *list)
{
    PXSettings *settings = PXSettings::instance();
    QGridLayout *grid = addPage(list, QStringLiteral("Editor"));
    grid->addWidget(new QLabel(tr("Font"), this), 0, 0);
    m_fontEdit = new QLineEdit(settings->value(QStringLiteral("FontName"), QStringLiteral("Courier New 12")).toString(), this);
    m_fontEdit->setObjectName(QStringLiteral("fontField"));
    // Read-only because accept() stores m_pendingFont, not this text; changeFont() updates the two
    // together.
    m_fontEdit->setReadOnly(true);
    // Starts as the stored font because accept() writes it unconditionally, so an untouched font
    // is stored back unchanged.
    m_pendingFont = settings->font();
    grid->addWidget(m_fontEdit, 1, 0);
    addBrowseButton(grid, 1, QStringLiteral("fontButton"), &OptionsDialog::changeFont);
    grid->addWidget(new QLabel(tr("Tab width"), this), 2, 0);
    // The width in effect: a stored one out of bounds shows as the editor holds it.
    m_tabWidthEdit = new QLineEdit(QString::number(settings->tabSpacer()), this);
    m_tabWidthEdit->setObjectName(QStringLiteral("tabWidthField"));
    grid->addWidget(m_tabWidthEdit, 3, 0);
    m_showErrorBox = new QCheckBox(QStringLiteral("Show errors in text editor"), this);
    m_showErrorBox->setObjectName(QStringLiteral("showErrorBox"));
    m_showErrorBox->setChecked(settings->showError());
    grid->addWidget(m_showErrorBox, 4, 0);
    endPage(grid);
}

void OptionsDialog::buildBuildSystemPage(QTreeWidget *list)
{
    PXSettings *settings = PXSettings::instance();
    QGridLayout *grid = addPage(list, QStringLiteral("Compile/Build System"));
    grid->addWidget(new QLabel(tr("Make"), this), 0, 0);
    m_makeEdit = new QLineEdit(settings->make(), this);
    m_makeEdit->setObjectName(QStringLiteral("makeField"));
    grid->addWidget(m_makeEdit, 1, 0);
    addBrowseButton(grid, 1, QStringLiteral("makeButton"), &OptionsDialog::browseMake);
    grid->addWidget(new QLabel(tr("Default Project Directory"), this), 2, 0);
    m_projectDirEdit = new QLineEdit(settings->defaultProjectDir(), this);
    m_projectDirEdit->setObjectName(QStringLiteral("projectDirField"));
    grid->addWidget(m_projectDirEdit, 3, 0);
    addBrowseButton(grid, 3, QStringLiteral("projectDirButton"), &OptionsDialog::browseProjDir);
    endPage(grid);
}

// The current item can be null, for instance when the list loses its items; the page on show then
// stays.
void OptionsDialog::changePage(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (current)
        m_pages->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
}

// A cancelled prompt gives no value and changes nothing. A choice is only held here until OK, and
// is shown as family and point size, such as "Courier New 12".
void OptionsDialog::changeFont()
{
    const std::optional<QFont> chosen = PXPrompt::instance()->font(PXSettings::instance()->font(), this);
    if (!chosen)
        return;
    m_pendingFont = *chosen;
    m_fontEdit->setText(chosen->family() + QLatin1Char(' ') + QString::number(chosen->pointSize()));
}

// An empty result means that no file was chosen, so the field keeps its text.
void OptionsDialog::browseMake()
{
    const QString chosen = PXPrompt::instance()->file(tr("Open File"), QDir::currentPath(), tr("Application (*)"));
    if (!chosen.isEmpty())
        m_makeEdit->setText(chosen);
}

void OptionsDialog::browseProjDir()
{
    const QString chosen = PXPrompt::instance()->folder(tr("Project Location"), m_projectDirEdit->text());
    if (!chosen.isEmpty())
        m_projectDirEdit->setText(chosen);
}

// toInt() yields 0 for text that is no whole number: "4" gives 4, while "abc", "4.5" and an empty
// field give 0. The lower bound in accept() therefore refuses these along with real zeros and
// negatives.
int OptionsDialog::tabWidth(const QString &text)
{
    return text.toInt();
}

void OptionsDialog::accept()
{
    // The tab width is checked before anything is stored, so that a refused
    // width leaves every setting as it was.
    const int width = tabWidth(m_tabWidthEdit->text());
    // Both refusals return without calling QDialog::accept(), so the dialog stays open with the
    // user's entries intact.
    if (width < 1) {
        qWarning("Value of tabulation width must be positive number");
        return;
    }
    if (width > TabExpansion::largestWidth) {
        qWarning("Value of tabulation width must be at most %d", TabExpansion::largestWidth);
        return;
    }
    PXSettings *settings = PXSettings::instance();
    settings->setMake(m_makeEdit->text());
    // A relative entry is resolved against the current directory, so "work" under /home becomes
    // /home/work. An empty field stores the current directory itself.
    settings->setDefaultProjectDir(QDir(m_projectDirEdit->text()).absolutePath());
    settings->setShowError(m_showErrorBox->isChecked());
    settings->setFont(m_pendingFont);
    settings->setStartupAction(m_startupChooser->currentIndex());
    settings->setBuildDontAsk(m_buildChooser->currentIndex());
    settings->setTabSpacer(width);
    // Comes last, so that whoever waits for the dialog to be accepted already reads the new
    // settings.
    QDialog::accept();
}
