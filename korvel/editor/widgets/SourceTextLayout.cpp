#include "editor/widgets/SourceTextLayout.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextLayout>

SourceTextLayout::SourceTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

QRectF SourceTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && block.length() > longLineLength) {
        QTextLayout *layout = block.layout();
        layout->setCacheEnabled(true);
        // The changed line, asked for its size before the change is laid out:
        // the empty size makes the view repaint, and the line is laid out once.
        if (m_changing && layout->lineCount() == 0)
            return QRectF();
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void SourceTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QScopedValueRollback<bool> changing(m_changing, true);
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
