#pragma once

#include <QWizardPage>

class QLineEdit;

// The one page of the project wizards: the project's name, the RTOS folder (New
// Project only) and the location folder, which follows the name under the
// location base. Finish is refused while the location folder exists, while a
// copy would lie inside the copied project's folder, or while the RTOS folder
// has no meta-model.
class ProjectLocationPage : public QWizardPage
{
    Q_OBJECT
public:
    // withRtosDir selects the RTOS row; copiedProjectFolder names the project a
    // Save Project As copies (empty for a new project).
    ProjectLocationPage(QWidget *parent, bool withRtosDir, const QString &copiedProjectFolder = QString());

    bool validatePage() override;

    // location + "/" + name + ".tnx"
    QString projectPath() const;
    // The RTOS folder as typed or chosen; empty without the RTOS row.
    QString rtosDir() const;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *rtosDirField() const { return m_rtosDir; }
    QLineEdit *locationField() const { return m_location; }

private slots:
    void browse();
    void browseRtosDir();
    void updateLoc(QString s);

private:
    void refuse(const QString &text);

    QLineEdit *m_name;
    QLineEdit *m_rtosDir = nullptr;
    QLineEdit *m_location;
    QString m_locationBase;
    QString m_copiedProjectFolder;
};
