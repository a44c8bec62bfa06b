#include "editor/widgets/SourceTextLayout.h"

#include <QTextBlock>
#include <QTextLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Blocks above the mapping threshold (32 MB at most) are mapped from the
// system for each allocation and unmapped when freed; taken from the heap
// instead, they leave their pages to the next one. Up to 64 MB of free heap
// at its top stays with the process.
void SourceTextLayout::keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}
