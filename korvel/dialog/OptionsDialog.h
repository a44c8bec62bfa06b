#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QStackedLayout;
class QTreeWidget;
class QTreeWidgetItem;

// The program-wide preferences on three pages (user interface, editor, build
// system), chosen from a list on the left. OK stores every setting at once, or
// none when the tab width is refused; Cancel stores nothing.
class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent);
    ~OptionsDialog() override;

    // The tab width the text stands for, or 0 for one that is not a number.
    static int tabWidth(const QString &text);

public slots:
    void accept() override;

private slots:
    void browseMake();
    void browseProjDir();
    void changeFont();
    void changePage(QTreeWidgetItem *current, QTreeWidgetItem *previous);

private:
    // A page with a grid of margin and spacing 0, added to the stack and the list.
    QGridLayout *addPage(QTreeWidget *list, const QString &name);
    static void endPage(QGridLayout *grid);
    void buildUserInterfacePage(QTreeWidget *list);
    void buildEditorPage(QTreeWidget *list);
    void buildBuildSystemPage(QTreeWidget *list);
    // A "..." button beside the field in that row, named for the tests.
    void addBrowseButton(QGridLayout *grid, int row, const QString &name, void (OptionsDialog::*slot)());

    QFont m_pendingFont;
    QDialogButtonBox *m_buttonBox = nullptr;
    QLineEdit *m_makeEdit = nullptr;
    QLineEdit *m_projectDirEdit = nullptr;
    QLineEdit *m_fontEdit = nullptr;
    QLineEdit *m_tabWidthEdit = nullptr;
    QCheckBox *m_showErrorBox = nullptr;
    QComboBox *m_startupChooser = nullptr;
    QComboBox *m_buildChooser = nullptr;
    QStackedLayout *m_pages = nullptr;
};
