#include "editor/widgets/SourceTextLayout.h"

#include <QTextBlock>
#include <QTextLayout>

SourceTextLayout::SourceTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

// Asked before a line is laid out, whether by a change, the cursor or a paint.
QRectF SourceTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && block.length() > longLineLength)
        block.layout()->setCacheEnabled(true);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}
