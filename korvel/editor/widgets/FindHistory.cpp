/*
 * Reads and updates the text histories in the settings, and puts a new text into both the stored
 * list and its combo box.
 */
#include "editor/widgets/FindHistory.h"

#include "project/PXSettings.h"

#include <QComboBox>

namespace FindHistory {

namespace {
QString keyOf(const QString &name)
{
    return QStringLiteral("recent%1List").arg(name);
}
} // namespace

QStringList stored(const QString &name)
{
    return PXSettings::instance()->value(keyOf(name)).toStringList().mid(0, length);
}

void add(QComboBox *box, const QString &name)
{
    const QString text = box->currentText();
    // Case counts: with "Foo" in the box, "foo" is a new entry.
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    QStringList list = stored(name);
    list.removeAll(text);
    list.prepend(text);
    while (list.size() > length)
        list.removeLast();
    PXSettings::instance()->setValue(keyOf(name), list);
    // Room is made first, since a box at its maximum count ignores an insertion.
    while (box->count() >= length)
        box->removeItem(box->count() - 1);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

} // namespace FindHistory
