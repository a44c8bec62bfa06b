/*
 * Offers the project's templates of type "file", and turns the chosen one and a typed name into a
 * file path and a filled-in text. applyTemplate() is the central step: it puts the template's
 * extension on the name, derives the include guard from that name and fills the text. It runs on a
 * click in the list and once more when the page is validated, so filePath() and text() agree with
 * the final name only after validation. Extensions are compared and appended here with their dot,
 * as in ".h".
 */
#include "dialog/NewFileWizard.h"

#include "project/PXMetaTemplate.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QStandardItemModel>

namespace {

QIcon extensionIcon(const QString &extension)
{
    if (extension == QLatin1String(".c") || extension == QLatin1String(".cpp"))
        return QIcon(QStringLiteral(":/icons/newFileC.png"));
    if (extension == QLatin1String(".h"))
        return QIcon(QStringLiteral(":/icons/newFileH.png"));
    return QIcon();
}

bool hasPlaceMarker(const QString &text)
{
    // arg() warns when a text has no marker, so fillTemplate() checks first. The locale form %L1
    // does not count as a marker here.
    static const QRegularExpression marker(QStringLiteral("%[0-9]"));
    return text.contains(marker);
}

} // namespace

TemplateItem::TemplateItem(PXMetaTemplate *metaTemplate)
    : QStandardItem(extensionIcon(metaTemplate->extension),
                    QStringLiteral("%1 (%2)").arg(metaTemplate->name, metaTemplate->extension))
    , m_template(metaTemplate)
{
    // Item views open an editor on double-click by default, which would let the user rename the
    // entry in the list.
    setEditable(false);
}

NewFilePage::NewFilePage(PXProject *project, QWidget *parent)
    : QWizardPage(parent)
    , m_templateList(new QListView(this))
    , m_nameEdit(new QLineEdit(this))
    , m_folderEdit(new QLineEdit(this))
    , m_templateModel(new QStandardItemModel(this))
    , m_project(project)
{
    setTitle(tr("New File"));
    setSubTitle(tr("Select file template"));
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/wizardLogo.png")));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_templateList, 0, 0, 1, 3);
    auto *nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(nameLabel, 1, 0);
    layout->addWidget(m_nameEdit, 1, 1, 1, 2);
    layout->addWidget(new QLabel(tr("Folder:"), this), 2, 0);
    layout->addWidget(m_folderEdit, 2, 1);
    auto *browseButton = new QPushButton(tr("Browse"), this);
    layout->addWidget(browseButton, 2, 2);

    for (PXMetaTemplate *metaTemplate : project->system()->metamodel()->templates) {
        if (metaTemplate->type == QLatin1String("file"))
            m_templateModel->appendRow(new TemplateItem(metaTemplate));
    }
    m_templateList->setModel(m_templateModel);
    // The model has to be set first, since the index belongs to it. With no templates the index is
    // invalid, currentTemplate() gives null and the page stays incomplete.
    m_templateList->setCurrentIndex(m_templateModel->index(0, 0));
    m_templateList->setViewMode(QListView::IconMode);
    // Icon mode lets the user drag items around by default; Static keeps them in their places.
    m_templateList->setMovement(QListView::Static);
    m_templateList->setWordWrap(true);
    m_templateList->setSpacing(13);
    connect(m_templateList, &QListView::clicked, this, &NewFilePage::itemClicked);

    // Typing is limited to letters, digits and dots, so a typed name cannot contain a folder
    // separator.
    m_nameEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9\\.]*")), m_nameEdit));
    connect(m_nameEdit, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);

    // The member keeps the path with "/" for building file paths, while the field shows it with
    // the platform's separators.
    m_targetFolder = project->projectDirectory();
    m_folderEdit->setText(QDir::toNativeSeparators(m_targetFolder));
    connect(browseButton, &QPushButton::clicked, this, &NewFilePage::browse);
}

NewFilePage::~NewFilePage() = default;

QString NewFilePage::nameWithExtension(const QString &name, const QString &extension)
{
    // With ".h", "motor" and "motor.c" both become "motor.h", and "a.b.c" becomes "a.b.h". An
    // empty name yields the bare ".h", which isComplete() rejects for its leading dot.
    if (name.endsWith(extension))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + extension;
}

QString NewFilePage::includeGuard(const QString &name, const QString &extension)
{
    // Cuts by length without comparing, so the name must already end with the extension: "motor.h"
    // with ".h" gives "__MOTOR_H__". qMax keeps the length from going negative when the name is
    // shorter than the extension.
    return QStringLiteral("__") + name.left(qMax(0, name.size() - extension.size())).toUpper()
        + QStringLiteral("_H__");
}

QString NewFilePage::fillTemplate(const QString &text, const QDateTime &now, const QString &guard)
{
    QString filled = text;
    // The order of the values decides who gets which marker: the date takes the lowest and the
    // guard the next. A template with one marker therefore gets the date alone.
    for (const QString &value : {now.toString(Qt::TextDate), guard}) {
        if (hasPlaceMarker(filled))
            filled = filled.arg(value, 0, QLatin1Char(' '));
    }
    return filled;
}

PXMetaTemplate *NewFilePage::currentTemplate() const
{
    // The cast relies on the model holding nothing but TemplateItem rows; an invalid index gives a
    // null item.
    auto *item = static_cast<TemplateItem *>(m_templateModel->itemFromIndex(m_templateList->currentIndex()));
    return item ? item->metaTemplate() : nullptr;
}

bool NewFilePage::isComplete() const
{
    const PXMetaTemplate *chosen = currentTemplate();
    // Without a template there is nothing to make the file from.
    if (!chosen)
        return false;
    // Tests the name as applyTemplate() would complete it, not as typed, so that "motor" is
    // checked as "motor.c" when the template's extension is ".c".
    const QString name = nameWithExtension(m_nameEdit->text(), chosen->extension);
    const QString subfolder = chosen->extension == QLatin1String(".h") ? QStringLiteral("Include/")
                                                                       : QStringLiteral("Source/");
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.'))
        && !QFileInfo::exists(m_project->projectDirectory() + QLatin1Char('/') + subfolder + name);
}

void NewFilePage::applyTemplate(const PXMetaTemplate *chosen)
{
    // The name is completed first because the guard is cut from the field's new text.
    m_nameEdit->setText(nameWithExtension(m_nameEdit->text(), chosen->extension));
    const QString guard = includeGuard(m_nameEdit->text(), chosen->extension);
    m_text = fillTemplate(chosen->text, QDateTime::currentDateTime(), guard);
}

bool NewFilePage::validatePage()
{
    // The name may have been edited since the last click, or no template clicked at all, so the
    // extension, guard and text are brought up to date before the wizard closes.
    if (const PXMetaTemplate *chosen = currentTemplate())
        applyTemplate(chosen);
    return true;
}

void NewFilePage::itemClicked(const QModelIndex &index)
{
    // Swaps the extension in the Name field at once: "motor.c" turns into "motor.h" on a click on
    // a ".h" template.
    if (auto *item = static_cast<TemplateItem *>(m_templateModel->itemFromIndex(index)))
        applyTemplate(item->metaTemplate());
}

void NewFilePage::browse()
{
    const QString chosen = PXPrompt::instance()->folder(tr("Project Location"), m_folderEdit->text());
    if (chosen.isEmpty())
        return;
    // Back to "/" separators, the form filePath() joins the name to.
    m_targetFolder = QDir::fromNativeSeparators(chosen);
    m_folderEdit->setText(QDir::toNativeSeparators(m_targetFolder));
}

QString NewFilePage::filePath() const
{
    return m_targetFolder + QLatin1Char('/') + m_nameEdit->text();
}

NewFileWizard::NewFileWizard(PXProject *project, QWidget *parent)
    : QWizard(parent)
    , m_page(new NewFilePage(project, this))
{
    setWindowTitle(tr("New File"));
    addPage(m_page);
}

NewFileWizard::~NewFileWizard() = default;
