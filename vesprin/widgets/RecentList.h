#pragma once

#include <QIcon>
#include <QString>

class QMenu;
class QObject;

// A most-recent-first list shown as a menu and kept in a settings array between runs:
// entries are moved to the top when used again, and the list never holds more than its
// maximum.
class RecentList
{
public:
    // The entries are owned by `owner`; `array` and `key` name the settings array.
    RecentList(QMenu* menu, QObject* owner, const QString& array, const QString& key, const QIcon& icon);

    // Fills the menu with the first stored entries, at most `maximum`.
    void load(int maximum);
    // Writes the menu, top first; the stored size becomes its entry count.
    void save() const;
    // Saves, then loads again under a new maximum and saves what it shows: lowering the
    // maximum drops the oldest entries from the menu and the store.
    void reload(int maximum);
    void add(const QString& text, int maximum);
    QStringList texts() const;

private:
    QMenu* menu;
    QObject* owner;
    QString array;
    QString key;
    QIcon icon;
};
