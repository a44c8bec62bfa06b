#pragma once

#include "project/editors/EntityChoiceEditor.h"

class PXEntryPointMetaAttribute;
struct PXNewEntryPoint;
class QPlainTextEdit;

// Edits the entry point of an entity: a choice among the bodies of the entry
// point's file template type, and a "+" button that makes a new entry point
// (its body and source files) through the new-entry-point wizard.
class EntryPointEditor : public EntityChoiceEditor
{
    Q_OBJECT
public:
    EntryPointEditor(PXObject *owner, QWidget *parent, const PXEntryPointMetaAttribute *attribute);

    // Offers the default value and the bodies of the file template type, and
    // selects the value (the first item when it is not offered).
    void setValue(const QString &value);

private slots:
    void newEntryPoint();

private:
    // Creates the file (when missing), the body and its template files, and
    // opens them in source pages.
    void createEntryPoint(const PXNewEntryPoint &entryPoint);
    // Opens a file of the body, given relative to the project folder; returns the
    // page's text editor, null when no page is made.
    QPlainTextEdit *openBodyFile(const QString &relativePath, const QString &bodyName) const;

    const PXEntryPointMetaAttribute *m_attribute;
};
