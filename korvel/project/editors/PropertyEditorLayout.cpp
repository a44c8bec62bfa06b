/*
 * Gives composite editors one common look and focus behaviour.
 */
#include "project/editors/PropertyEditorLayout.h"

#include <QHBoxLayout>
#include <QToolButton>

void layOutPropertyEditor(QWidget *editor, const QList<QWidget *> &children, QWidget *mainInput)
{
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *child : children)
        layout->addWidget(child);
    // Focus given to the editor goes on to the main input, so the user can type or choose at once.
    editor->setFocusProxy(mainInput);
}

QToolButton *propertyEditorButton(QWidget *editor, const QString &text)
{
    auto *button = new QToolButton(editor);
    button->setText(text);
    return button;
}
