#pragma once

#include <QStandardItem>
#include <QWizard>
#include <QWizardPage>

class PXProject;
struct PXMetaTemplate;
class QDateTime;
class QLineEdit;
class QListView;
class QModelIndex;
class QStandardItemModel;

// One file template of the installation in the new-file wizard's list, shown as
// "name (extension)" with the icon of its extension.
class TemplateItem : public QStandardItem
{
public:
    explicit TemplateItem(PXMetaTemplate *metaTemplate);

    PXMetaTemplate *metaTemplate() const { return m_template; }

private:
    PXMetaTemplate *m_template;
};

// The one page of the new-file wizard: the project's file templates, the new
// file's name and the folder it is made in.
class NewFilePage : public QWizardPage
{
    Q_OBJECT
public:
    NewFilePage(PXProject *project, QWidget *parent);
    ~NewFilePage() override;

    bool validatePage() override;
    bool isComplete() const override;

    // The target folder, "/" and the name as it stands in the Name field.
    QString filePath() const;
    // The current template's text filled with the date and the include guard.
    QString text() const { return m_text; }

    // The name with everything from its last dot on replaced by the extension,
    // unless it already ends with it.
    static QString nameWithExtension(const QString &name, const QString &extension);
    // "__", the name without the extension's length in upper case, "_H__".
    static QString includeGuard(const QString &name, const QString &extension);
    // The lowest-numbered place marker gets the date, the next one the guard;
    // markers that are not there are left out.
    static QString fillTemplate(const QString &text, const QDateTime &now, const QString &guard);

private slots:
    void itemClicked(const QModelIndex &index);
    void browse();

private:
    PXMetaTemplate *currentTemplate() const;
    void applyTemplate(const PXMetaTemplate *chosen);

    QString m_targetFolder;
    QListView *m_templateList;
    QLineEdit *m_nameEdit;
    QLineEdit *m_folderEdit;
    QStandardItemModel *m_templateModel;
    QString m_text;
    PXProject *m_project;
};

// Asks for a new source or header file of the open project: its template, name
// and folder. It creates nothing itself; the New File command does.
class NewFileWizard : public QWizard
{
    Q_OBJECT
public:
    NewFileWizard(PXProject *project, QWidget *parent);
    ~NewFileWizard() override;

    QString filePath() const { return m_page->filePath(); }
    QString text() const { return m_page->text(); }

private:
    NewFilePage *m_page;
};
