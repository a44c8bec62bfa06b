#pragma once

#include <QWizard>
#include <QWizardPage>

class PXEntryPointMetaAttribute;
class PXSystem;
struct PXMetaTemplate;
class QComboBox;
class QLineEdit;
class QTextBrowser;

// The one page of the new-entry-point wizard: the entry point's name, its file
// name and folder, and the file template of the attribute's file template type,
// with a live preview of the file the template makes.
class NewEntryPointEntrypointPage : public QWizardPage
{
    Q_OBJECT
public:
    NewEntryPointEntrypointPage(PXSystem *system, QWizard *parent, const PXEntryPointMetaAttribute *attribute);

    // Complete with a name that no body has yet and a file name.
    bool isComplete() const override;
    // Refuses, with a message, a file name longer than a file name can be.
    bool validatePage() override;

    QString entryPointName() const;
    // The folder, "/" and the file name, with "." and the extension appended
    // unless the file name already ends with them.
    QString filePath() const;
    // The template text with the entry point's name and the current date and time.
    QString fileText() const;
    QString templateName() const { return m_templateName; }

private slots:
    void updateTemplate(const QString &name);
    void updatePreview(const QString &entryPointName);
    void browse();

private:
    // Takes the text and the extension ("c" when it has none) of the template.
    void takeTemplate(const QString &name);

    PXSystem *m_system;
    QLineEdit *m_entryPointEdit;
    QLineEdit *m_fileNameEdit;
    QLineEdit *m_folderEdit;
    QComboBox *m_templateComboBox;
    QTextBrowser *m_preview;
    QString m_templateText;
    QString m_extension;
    QString m_templateName;
};

// Asks for the name, the source file and the file template of a new entry point.
// It creates nothing: the entry-point editor makes the file, the body and the
// pages from its results.
class NewEntryPointWizard : public QWizard
{
    Q_OBJECT
public:
    NewEntryPointWizard(PXSystem *system, QWidget *parent, const PXEntryPointMetaAttribute *attribute);

    QString entryPointName() const;
    QString filePath() const;
    QString fileText() const;
    // The chosen template of the meta-model; null when there is none.
    const PXMetaTemplate *selectedTemplate() const;

private:
    PXSystem *m_system;
    NewEntryPointEntrypointPage *m_page;
};
