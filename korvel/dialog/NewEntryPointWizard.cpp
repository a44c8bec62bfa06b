/*
 * Asks for a new entry point's name, file name, folder and file template, and works out the path
 * and text of the source file from them without writing anything to disk. takeTemplate() copies
 * the chosen template's text and extension into the page, and updatePreview() derives the preview
 * and the suggested file name from those copies, so a template has to be taken before the preview
 * is refreshed. Editing the name and changing the template both end in updatePreview(). The wizard
 * keeps no results of its own: its getters ask the page, so they follow the fields as they stand
 * at the call.
 */
#include "dialog/NewEntryPointWizard.h"

#include "editor/FlowDocument.h"
#include "project/PXFileNameLimit.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaTemplate.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "editor/TokenHighlighter.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

// Fills the lowest-numbered place marker left in the text, as QString::arg does;
// a text without markers (a template that uses fewer, or no template) stays as
// it is instead of raising Qt's warning.
QString fillLowestMarker(const QString &text, const QString &value)
{
    // The optional L covers the locale form of a marker, such as %L1, which arg() fills as well.
    static const QRegularExpression marker(QStringLiteral("%L?[0-9]"));
    return text.contains(marker) ? text.arg(value) : text;
}

// The template text with the name in its lowest place marker and the current date
// and time in the next one.
QString generatedText(const QString &templateText, const QString &name)
{
    // The inner call runs first: with "%1 made %2" and the name Tick, the name goes to %1, and the
    // date then finds %2 as the lowest marker left. A template with a single marker gets the name
    // and no date. The name field accepts no percent sign, so a typed name cannot bring in a
    // marker of its own.
    return fillLowestMarker(fillLowestMarker(templateText, name), QDateTime::currentDateTime().toString(Qt::TextDate));
}

} // namespace

NewEntryPointEntrypointPage::NewEntryPointEntrypointPage(PXSystem *system, QWizard *parent,
                                                         const PXEntryPointMetaAttribute *attribute)
    : QWizardPage(parent)
    , m_system(system)
    , m_entryPointEdit(new QLineEdit(this))
    , m_fileNameEdit(new QLineEdit(this))
    , m_folderEdit(new QLineEdit(system->projectDirectory() + QStringLiteral("/Source"), this))
    , m_templateComboBox(new QComboBox(this))
    , m_preview(new QTextBrowser(this))
{
    setTitle(attribute->wizardSubTitle());
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/wizardLogo.png")));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(new QLabel(tr("Entrypoint:"), this), 0, 0);
    layout->addWidget(m_entryPointEdit, 0, 1, 1, 2);
    // The validator still lets the field be emptied while typing, so isComplete() has to turn down
    // the empty name itself.
    m_entryPointEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[A-Za-z0-9_]+")), m_entryPointEdit));
    registerField(QStringLiteral("Entrypoint*"), m_entryPointEdit);
    layout->addWidget(new QLabel(tr("File name:"), this), 1, 0);
    layout->addWidget(m_fileNameEdit, 1, 1, 1, 2);
    layout->addWidget(new QLabel(tr("Folder:"), this), 2, 0);
    layout->addWidget(m_folderEdit, 2, 1);
    auto *browseButton = new QPushButton(tr("Browse"), this);
    layout->addWidget(browseButton, 2, 2);
    layout->addWidget(new QLabel(tr("Template:"), this), 3, 0);
    layout->addWidget(m_templateComboBox, 3, 1, 1, 2);
    const QHash<QString, PXMetaTemplate *> &templates = system->metamodel()->templates;
    // A QHash has no defined order, so the templates are listed in no particular one; the first
    // one added becomes the current choice.
    for (auto it = templates.cbegin(); it != templates.cend(); ++it) {
        if (it.value()->type == attribute->fileTemplateType())
            m_templateComboBox->addItem(it.key());
    }
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A document of no file, analysed and coloured as C source.
    auto *document = new FlowDocument(m_preview, QString(), QString());
    m_preview->setDocument(document);
    new cHighlighter(document);
    layout->addWidget(m_preview, 4, 0, 1, 3);

    connect(m_entryPointEdit, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_fileNameEdit, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_templateComboBox, &QComboBox::currentTextChanged, this, &NewEntryPointEntrypointPage::updateTemplate);
    connect(m_entryPointEdit, &QLineEdit::textChanged, this, &NewEntryPointEntrypointPage::updatePreview);
    connect(browseButton, &QPushButton::clicked, this, &NewEntryPointEntrypointPage::browse);

    // The combo box was filled before its signal was connected, so the first template is taken by
    // hand here, ahead of the two lines that use its text and extension.
    takeTemplate(m_templateComboBox->currentText());
    // Only the lowest marker is filled, with an empty name; a date marker stays visible until
    // updatePreview() first runs.
    m_preview->insertPlainText(fillLowestMarker(m_templateText, QString()));
    m_fileNameEdit->setText(QLatin1Char('.') + m_extension);
}

void NewEntryPointEntrypointPage::takeTemplate(const QString &name)
{
    // value() gives a null pointer for a name that is not in the table, which leads to an empty
    // text and the extension "c".
    const PXMetaTemplate *chosen = m_system->metamodel()->templates.value(name);
    m_templateText = chosen ? chosen->text : QString();
    // Held without a leading dot, because the code that builds file names puts one in front.
    m_extension = chosen && !chosen->extension.isEmpty() ? chosen->extension : QStringLiteral("c");
    m_templateName = name;
}

void NewEntryPointEntrypointPage::updateTemplate(const QString &name)
{
    takeTemplate(name);
    updatePreview(m_entryPointEdit->text());
}

void NewEntryPointEntrypointPage::updatePreview(const QString &entryPointName)
{
    // Selecting the whole document and inserting over the selection swaps the text but keeps the
    // document object, and with it the highlighter attached to it.
    QTextCursor cursor(m_preview->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(generatedText(m_templateText, entryPointName));
    m_preview->setTextCursor(cursor);
    // Each change of the name or the template sets the file name anew, replacing one typed by
    // hand.
    m_fileNameEdit->setText(entryPointName + QLatin1Char('.') + m_extension);
}

void NewEntryPointEntrypointPage::browse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Project Location"), m_folderEdit->text(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, and the folder then stays as it was.
    if (!folder.isEmpty())
        m_folderEdit->setText(folder);
}

// The wizard asks again whenever completeChanged() is emitted, which both line edits do on each
// change of their text.
bool NewEntryPointEntrypointPage::isComplete() const
{
    const QString name = m_entryPointEdit->text();
    return !name.isEmpty() && !m_system->hasBody(name) && !m_fileNameEdit->text().isEmpty();
}

bool NewEntryPointEntrypointPage::validatePage()
{
    // Only the last part of the path is measured, with the extension that filePath() may have
    // appended. Returning false keeps the wizard on this page.
    const QString refusal =
        PXFileNameLimit::refusal(tr("file"), QFileInfo(filePath()).fileName(), PXFileNameLimit::sourceFileNames());
    if (!refusal.isEmpty())
        PXPrompt::instance()->warning(QStringLiteral("Korvel"), refusal);
    return refusal.isEmpty();
}

QString NewEntryPointEntrypointPage::entryPointName() const
{
    return m_entryPointEdit->text();
}

QString NewEntryPointEntrypointPage::filePath() const
{
    // With the extension "c", "motor" becomes "motor.c" and "motor.c" stays, while "motor.h"
    // becomes "motor.h.c" because a different extension is not replaced.
    const QString suffix = QLatin1Char('.') + m_extension;
    QString fileName = m_fileNameEdit->text();
    if (!fileName.endsWith(suffix))
        fileName += suffix;
    return m_folderEdit->text() + QLatin1Char('/') + fileName;
}

QString NewEntryPointEntrypointPage::fileText() const
{
    // The time is read at each call, so the text can carry a later time than the preview showed.
    return generatedText(m_templateText, entryPointName());
}

NewEntryPointWizard::NewEntryPointWizard(PXSystem *system, QWidget *parent, const PXEntryPointMetaAttribute *attribute)
    : QWizard(parent)
    , m_system(system)
    , m_page(new NewEntryPointEntrypointPage(system, this, attribute))
{
    setWindowTitle(attribute->wizardTitle());
    addPage(m_page);
}

QString NewEntryPointWizard::entryPointName() const
{
    return m_page->entryPointName();
}

QString NewEntryPointWizard::filePath() const
{
    return m_page->filePath();
}

QString NewEntryPointWizard::fileText() const
{
    return m_page->fileText();
}

const PXMetaTemplate *NewEntryPointWizard::selectedTemplate() const
{
    // Looks the template up again by the name takeTemplate() stored, so it matches the text and
    // extension in use.
    return m_system->metamodel()->templates.value(m_page->templateName());
}
