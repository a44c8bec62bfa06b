#pragma once

#include "workbench/MainWindow.h"
#include "diagram/DiagramView.h"
#include "project/PXObject.h"

#include <QGraphicsItem>
#include <QSignalSpy>
#include <QtTest>

// Clicks at the scene point on the item, then on empty ground (the view's corner):
// the first click reports the object, selects the item alone and enables Delete;
// the second reports no object and disables Delete. A failed check returns from
// here only, so a test calls it last.
inline void checkClickPicking(MainWindow *window, DiagramView *view, const QPointF &onItem, QGraphicsItem *item,
                              PXObject *object, QGraphicsItem *other)
{
    qRegisterMetaType<PXObject *>();
    QSignalSpy picked(window, &MainWindow::objectSelected);
    const QPoint at = view->mapFromScene(onItem);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(window->action(MainWindow::Delete)->isEnabled());
    QVERIFY(item->isSelected());
    QVERIFY(!other->isSelected());
    QVERIFY(!picked.isEmpty());
    QCOMPARE(picked.last().first().value<PXObject *>(), object);

    const QPoint empty(2, 2);
    QVERIFY(!view->itemAt(empty));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, empty);
    QVERIFY(!window->action(MainWindow::Delete)->isEnabled());
    QCOMPARE(picked.last().first().value<PXObject *>(), nullptr);
}
