/*
 * Lets the user pick an entry point from the default and the system's bodies of the fitting type,
 * or make a new one with the "+" button. A new one is first shown and announced through sync();
 * then its file is made if needed, a body is added to the system and the body's files are opened.
 * Failing to make the file or add the body ends the work there, after the name has been announced.
 */
#include "project/editors/EntryPointEditor.h"

#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXMetaAttribute.h"
#include "project/PXPrompt.h"
#include "project/PXWorkbench.h"
#include "project/PXSystem.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// Makes an empty file at the path unless one is there (an existing file keeps
// its contents); false when it cannot be made.
bool makeFileUnlessPresent(const QString &path, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    // Opening a file does not create its directories, so they come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly makes the open fail if a file has appeared since the check, so its contents are not
    // cut off.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

EntryPointEditor::EntryPointEditor(PXObject *owner, QWidget *parent, const PXEntryPointMetaAttribute *attribute)
    : EntityChoiceEditor(owner, parent)
    , m_attribute(attribute)
{
    QToolButton *newButton = propertyEditorButton(this, QStringLiteral("+"));
    addButtons({newButton});
    connect(newButton, &QToolButton::clicked, this, &EntryPointEditor::newEntryPoint);
}

void EntryPointEditor::setValue(const QString &value)
{
    // The default goes first because offer() falls back to the first name when the value is not
    // among them.
    QStringList names;
    if (!m_attribute->defaultValue().isEmpty())
        names << m_attribute->defaultValue();
    for (const PXBody *body : system()->bodies()) {
        if (body->type() == m_attribute->fileTemplateType())
            names << body->name();
    }
    offer(names, value);
}

void EntryPointEditor::newEntryPoint()
{
    const std::optional<PXNewEntryPoint> entryPoint = PXPrompt::instance()->newEntryPoint(system(), this, m_attribute);
    if (!entryPoint)
        return;
    // A box run now would run inside the click on this editor's button, and
    // the item view would destroy the editor under it: what the making of the
    // entry point tells waits until the click has returned.
    const PXPrompt::MessageHold hold;
    comboBox()->insertItem(0, entryPoint->name);
    // Selecting by code does not raise activated(), to which the base class ties sync(), so the
    // signal is emitted by hand.
    comboBox()->setCurrentIndex(0);
    emit sync();
    createEntryPoint(*entryPoint);
}

void EntryPointEditor::createEntryPoint(const PXNewEntryPoint &entryPoint)
{
    QString error;
    if (!makeFileUnlessPresent(entryPoint.filePath, &error)) {
        PXPrompt::instance()->warning(QStringLiteral("Korvel"), tr("Unable to create the file %1:\n%2")
                                                                    .arg(QDir::toNativeSeparators(entryPoint.filePath), error));
        return;
    }
    PXSystem *owningSystem = system();
    auto newBody = std::make_unique<PXBody>(owningSystem);
    newBody->setName(entryPoint.name);
    newBody->setEntryPoint(entryPoint.name);
    // When the system refuses the body, the unique_ptr still owns it and deletes it on return.
    // Only after it is accepted is the pointer released.
    if (!owningSystem->addBody(newBody.get()))
        return;
    PXBody *body = newBody.release();
    const QString relativePath = QDir(owningSystem->projectDirectory()).relativeFilePath(entryPoint.filePath);
    body->addSourceFile(relativePath);
    body->setType(m_attribute->fileTemplateType());

    if (QPlainTextEdit *editor = openBodyFile(relativePath, body->name())) {
        // The text goes in through the editor's cursor, not into the file on disk, and the cursor
        // is left behind it.
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(entryPoint.fileText);
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
    }
    if (!entryPoint.templateLanguage.isEmpty())
        owner()->createEntryPointFile(entryPoint.templateLanguage, body);
    // Runs last so that it sees the list of source files as the steps above have left it.
    for (const QString &file : body->sourceFiles())
        openBodyFile(file, body->name());
}

QPlainTextEdit *EntryPointEditor::openBodyFile(const QString &relativePath, const QString &bodyName) const
{
    PXWorkbench *workbench = PXWorkbench::instance();
    // Without a workbench nothing is opened and the initial text is not inserted; the body itself
    // stays in the system.
    if (!workbench)
        return nullptr;
    return workbench->openFile(system()->projectDirectory() + QLatin1Char('/') + relativePath, true, bodyName);
}
