/*
 * Joins a line edit and a browse button into one path field, whose dialog the subclasses supply
 * through browseFrom().
 */
#include "PathEditor.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

PathEditor::PathEditor(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
{
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(button);
    setFocusProxy(m_lineEdit);
    // The signal is passed straight on, so sync() follows typing, a chosen path and also
    // setValue() when it changes the text.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &PathEditor::sync);
    connect(button, &QToolButton::clicked, this, &PathEditor::browse);
}

void PathEditor::setValue(const QString &text)
{
    m_lineEdit->setText(text);
}

QString PathEditor::value() const
{
    return m_lineEdit->text();
}

void PathEditor::browse()
{
    const QString chosen = browseFrom(m_lineEdit->text());
    // A cancelled dialog gives an empty string and leaves the text alone. The dialog's path has
    // forward slashes, which become the platform's separators for display.
    if (!chosen.isEmpty())
        m_lineEdit->setText(QDir::toNativeSeparators(chosen));
}

FilePathEditor::FilePathEditor(QWidget *parent)
    : PathEditor(parent)
{
}

QString FilePathEditor::browseFrom(const QString &start)
{
    return QFileDialog::getOpenFileName(this, tr("Chose file"), start, tr("All Files (*)"));
}

DirPathEditor::DirPathEditor(QWidget *parent)
    : PathEditor(parent)
{
}

QString DirPathEditor::browseFrom(const QString &start)
{
    return QFileDialog::getExistingDirectory(this, tr("Chose directory"), start);
}
