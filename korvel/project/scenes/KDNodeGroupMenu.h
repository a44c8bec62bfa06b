#pragma once

#include <QObject>
#include <QStringList>

class KDNodeGroup;
class QMenu;
class QUndoCommand;

// The context menu of a node group: adding entries to the group's build-setting
// lists, deleting the group and opening the help page of its type. Every
// addition is an undoable command on the system's undo stack.
class KDNodeGroupMenu : public QObject
{
    Q_OBJECT
public:
    explicit KDNodeGroupMenu(KDNodeGroup *group);
    ~KDNodeGroupMenu() override;

    QMenu *menu() const { return m_menu; }

private slots:
    void menuAddFile();
    void menuAddLib();
    void menuAddQelLib();
    void menuAddLibraryPath();
    void menuAddProjectRelativeLibraryPath();
    void menuAddIncludePath();
    void menuAddProjectRelativeIncludePath();
    void menuAddCFlag();
    void menuDeleteNode();
    void menuShowHelp();

private:
    QString projectFolder() const;
    // The chosen folder as a path relative to the project folder; null when none was chosen.
    QString projectRelativeFolder(const QString &title) const;
    // Pushes the addition unless the list already holds the value, which is refused with the text.
    template <typename Command>
    void addUnlessPresent(const QStringList &list, const QString &value, const QString &refusal,
                          const QString &commandText);
    void push(QUndoCommand *command, const QString &text);
    QStringList entityNamesOn(const QString &nodeFullName) const;

    KDNodeGroup *m_group;
    QMenu *m_menu;
};
