#pragma once

#include <QObject>
#include <QStringList>

class BuildSettingEntries;
class KDNodeGroup;
class QMenu;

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
    BuildSettingEntries entries() const;

    KDNodeGroup *m_group;
    QMenu *m_menu;
};
