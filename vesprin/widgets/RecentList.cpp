/*
 * Uses the menu itself as the list: the order and texts of its actions are what save writes and
 * load rebuilds. add changes the menu alone, so the store follows only on save or reload. The menu
 * must hold nothing but entries, since each of its actions is taken for one.
 */
#include "widgets/RecentList.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include <algorithm>

RecentList::RecentList(QMenu* menu, QObject* owner, const QString& array, const QString& key, const QIcon& icon)
    : menu(menu)
    , owner(owner)
    , array(array)
    , key(key)
    , icon(icon)
{
}

void RecentList::load(int maximum)
{
    QSettings settings("Morvane", "Vesprin");
    // Of 12 stored entries with a maximum of 10, the first 10 are read.
    const int count = std::min(settings.beginReadArray(array), maximum);
    for (int index = 0; index < count; ++index) {
        settings.setArrayIndex(index);
        auto* entry = new QAction(icon, settings.value(key).toString(), owner);
        menu->addAction(entry);
    }
    settings.endArray();
}

void RecentList::save() const
{
    QSettings settings("Morvane", "Vesprin");
    settings.beginWriteArray(array);
    const QList<QAction*> entries = menu->actions();
    for (int index = 0; index < entries.size(); ++index) {
        settings.setArrayIndex(index);
        settings.setValue(key, entries[index]->text());
    }
    settings.endArray();
}

void RecentList::reload(int maximum)
{
    save();
    // Listed before clear(), which deletes only actions the menu owns; these belong to the owner,
    // so they are deleted here.
    const QList<QAction*> entries = menu->actions();
    menu->clear();
    qDeleteAll(entries);
    load(maximum);
    // The store keeps what the menu shows: a lowered maximum drops entries there too.
    save();
}

void RecentList::add(const QString& text, int maximum)
{
    const QList<QAction*> entries = menu->actions();
    for (QAction* entry : entries) {
        if (entry->text() == text) {
            if (entry != entries.first()) {
                menu->removeAction(entry);
                // The menu's actions are read again, as the entry has just left them.
                menu->insertAction(menu->actions().first(), entry);
            }
            return;
        }
    }
    if (maximum <= 0)
        return;
    // Makes room for one: 10 entries at a maximum of 10 become 9, then 10 again.
    if (entries.size() >= maximum) {
        QAction* bottom = entries.last();
        menu->removeAction(bottom);
        delete bottom;
    }
    auto* entry = new QAction(icon, text, owner);
    const QList<QAction*> rest = menu->actions();
    if (rest.isEmpty())
        menu->addAction(entry);
    else
        menu->insertAction(rest.first(), entry);
}

QStringList RecentList::texts() const
{
    QStringList found;
    for (QAction* entry : menu->actions())
        found << entry->text();
    return found;
}
