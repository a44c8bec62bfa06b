#pragma once

#include <QList>
#include <QString>

class QToolButton;
class QWidget;

// Lays the children of a composite property editor out left to right, without
// margins or spacing, and makes the main input the editor's focus proxy.
void layOutPropertyEditor(QWidget *editor, const QList<QWidget *> &children, QWidget *mainInput);

// A tool button of a property editor, showing text.
QToolButton *propertyEditorButton(QWidget *editor, const QString &text);
