/*
 * Draws the line numbers beside the editor, following its update requests and block count. Numbers
 * and positions come from the editor's walk over its visible blocks, so they match the text.
 */
#include "editor/widgets/LineNumbersPanel.h"

#include "editor/widgets/FlowTextEdit.h"

#include <QPainter>
#include <QtMath>

LineNumbersPanel::LineNumbersPanel(FlowTextEdit *editor)
    : QWidget(editor)
    , editor(editor)
{
    // A nonzero dy means the view scrolled, which moves all the numbers; otherwise the changed
    // strip is enough.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0)
            update();
        else
            update(0, rect.y(), width(), rect.height());
    });
    connect(editor, &QPlainTextEdit::blockCountChanged, this, &LineNumbersPanel::fitWidth);
    fitWidth();
}

void LineNumbersPanel::setPanelFont(const QFont &font)
{
    setFont(font);
    // Forces fitWidth() past its early return, as a new font changes the width even when the digit
    // count stays the same.
    digits = 0;
    fitWidth();
}

void LineNumbersPanel::fitWidth()
{
    const int needed = qMax(4, int(QString::number(editor->blockCount()).size()));
    if (needed == digits)
        return;
    digits = needed;
    // The 6 leaves 3 pixels on either side of the widest number.
    setFixedWidth(fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 6);
}

void LineNumbersPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0));
    const QFontMetrics metrics = fontMetrics();
    const int ascent = metrics.ascent();
    editor->forEachVisibleBlock([&](const QTextBlock &, int number, const QRectF &rect) {
        const QString text = QString::number(number);
        painter.drawText(width() - metrics.horizontalAdvance(text) - 3, qFloor(rect.top() + 0.5) + ascent, text);
    });
}
