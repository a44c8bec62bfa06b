#pragma once

#include <QWidget>

class QToolButton;
class TabDockWidget;

// The title bar of a TabDockWidget: the style's dock title with a button at its
// right end that switches the dock's area between auto-hide and pinned.
class TabDockWidgetTitle : public QWidget
{
    Q_OBJECT
public:
    explicit TabDockWidgetTitle(TabDockWidget *parent);

    QSize sizeHint() const override;
    void setAutoHideIcon(const QIcon &icon);
    QToolButton *autoHideButton() const { return m_autoHideButton; }

signals:
    void toggleAutoHide();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TabDockWidget *m_dock;
    QToolButton *m_autoHideButton;
};
