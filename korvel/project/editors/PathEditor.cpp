#include "project/editors/PathEditor.h"

#include "project/PXPrompt.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QDir>
#include <QLineEdit>
#include <QToolButton>

PathEditor::PathEditor(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_browseButton(propertyEditorButton(this, QStringLiteral("...")))
{
    layOutPropertyEditor(this, {m_lineEdit, m_browseButton}, m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &PathEditor::sync);
}

void PathEditor::setValue(const QString &text)
{
    m_lineEdit->setText(text);
}

QString PathEditor::value() const
{
    return m_lineEdit->text();
}

void PathEditor::takeChosenPath(const QString &chosen)
{
    if (!chosen.isEmpty())
        m_lineEdit->setText(QDir::toNativeSeparators(chosen));
}

FilePathEditor::FilePathEditor(QWidget *parent)
    : PathEditor(parent)
{
    connect(browseButton(), &QToolButton::clicked, this, &FilePathEditor::getFileName);
}

void FilePathEditor::getFileName()
{
    takeChosenPath(PXPrompt::instance()->file(tr("Chose file"), value(), tr("All Files (*)")));
}

DirPathEditor::DirPathEditor(QWidget *parent)
    : PathEditor(parent)
{
    connect(browseButton(), &QToolButton::clicked, this, &DirPathEditor::getDirName);
}

void DirPathEditor::getDirName()
{
    takeChosenPath(PXPrompt::instance()->folder(tr("Chose directory"), value()));
}
