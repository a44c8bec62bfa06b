#pragma once

#include <QLayout>
#include <QList>

class FlowTextEdit;

// The layout installed on a code editor that places its side panels (the
// line numbers) side by side along its left edge, each at its own width and
// the editor's full height, and makes the editor's view begin right of them.
class SidePanelLayout : public QLayout
{
    Q_OBJECT
public:
    explicit SidePanelLayout(FlowTextEdit *editor);
    ~SidePanelLayout() override;

    void addItem(QLayoutItem *item) override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;

private:
    QList<QLayoutItem *> items;
    FlowTextEdit *editor;
};
