#pragma once

#include <QAbstractTextDocumentLayout>

// The layout of a source document that no editor shows. Giving a document a
// layout is what makes it report its changes, and so be scanned; this one
// costs nothing until asked: it draws nothing and lays a block out, as one
// line without wrapping, only when a text cursor needs its lines. A code
// editor replaces it with a plain-text layout of its own.
class BackgroundLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit BackgroundLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
