/*
 * Joins a line edit to a browse button and keeps the path only in the line edit's text. The
 * derived editors connect the button and hand browseWith a function that asks for the path, so
 * typed and browsed paths both reach sync() through textChanged.
 */
#include "project/editors/PathEditor.h"

#include "project/PXPrompt.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

PathEditor::PathEditor(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_browseButton(propertyEditorButton(this, QStringLiteral("...")))
{
    layOutPropertyEditor(this, {m_lineEdit, m_browseButton}, m_lineEdit);
    // textChanged() also fires for text set by code, so setValue emits sync() when it alters the
    // text.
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

void PathEditor::browseWith(const std::function<QString(const QString &start)> &choose)
{
    // Becomes null when the editor is destroyed during choose(), so it must be tested before
    // m_lineEdit is touched.
    const QPointer<PathEditor> shown(this);
    const QString chosen = choose(value());
    if (shown && !chosen.isEmpty())
        m_lineEdit->setText(QDir::toNativeSeparators(chosen));
}

FilePathEditor::FilePathEditor(QWidget *parent)
    : PathEditor(parent)
{
    connect(browseButton(), &QToolButton::clicked, this, &FilePathEditor::getFileName);
}

void FilePathEditor::getFileName()
{
    // The function captures nothing, so it does not depend on the editor while the dialog is open.
    browseWith([](const QString &start) {
        return PXPrompt::instance()->file(tr("Chose file"), start, tr("All Files (*)"));
    });
}

DirPathEditor::DirPathEditor(QWidget *parent)
    : PathEditor(parent)
{
    connect(browseButton(), &QToolButton::clicked, this, &DirPathEditor::getDirName);
}

void DirPathEditor::getDirName()
{
    browseWith([](const QString &start) { return PXPrompt::instance()->folder(tr("Chose directory"), start); });
}
