/*
 * Draws a dock's title through the current style and places a button at its right end. The
 * button's click is passed on as the toggleAutoHide signal, which the dock connects to its own
 * slot; the title bar itself changes no state.
 */
#include "workbench/TabDockWidgetTitle.h"

#include "workbench/TabDockWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionDockWidget>
#include <QToolButton>

TabDockWidgetTitle::TabDockWidgetTitle(TabDockWidget *parent)
    : QWidget(parent)
    , m_dock(parent)
    , m_autoHideButton(new QToolButton(this))
{
    m_autoHideButton->setAutoRaise(true);
    m_autoHideButton->setIcon(QIcon(QStringLiteral(":/icons/dock.png")));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addStretch();
    layout->addWidget(m_autoHideButton);
    connect(m_autoHideButton, &QToolButton::clicked, this, &TabDockWidgetTitle::toggleAutoHide);
}

QSize TabDockWidgetTitle::sizeHint() const
{
    // The height is fixed at 18 pixels for the hint; width 0 leaves the width to the dock.
    return QSize(0, 18);
}

void TabDockWidgetTitle::setAutoHideIcon(const QIcon &icon)
{
    m_autoHideButton->setIcon(icon);
}

void TabDockWidgetTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionDockWidget option;
    // Takes palette and state from the dock, but also the dock's rectangle, so the next line must
    // put the title bar's own in its place.
    option.initFrom(m_dock);
    option.rect = rect();
    option.title = m_dock->windowTitle();
    style()->drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, this);
}
