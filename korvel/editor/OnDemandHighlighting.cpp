#include "editor/OnDemandHighlighting.h"

#include "editor/DocumentText.h"
#include "editor/TokenHighlighter.h"

#include <QTextDocument>

namespace {

// Marks a line whose colours are up to date.
class ColouredMark : public QTextBlockUserData
{
};

} // namespace

OnDemandHighlighting::OnDemandHighlighting(QTextDocument *document, TokenHighlighter *highlighter)
    : QObject(document)
    , m_document(document)
    , m_highlighter(highlighter)
    , m_blockCount(document->blockCount())
{
    disconnect(document, SIGNAL(contentsChange(int, int, int)), highlighter, SLOT(_q_reformatBlocks(int, int, int)));
    connect(document, &QTextDocument::contentsChange, this, &OnDemandHighlighting::contentsChanged);
}

OnDemandHighlighting::~OnDemandHighlighting()
{
    if (m_highlighter)
        connect(m_document, SIGNAL(contentsChange(int, int, int)), m_highlighter, SLOT(_q_reformatBlocks(int, int, int)));
}

bool OnDemandHighlighting::isColoured(const QTextBlock &block)
{
    return dynamic_cast<ColouredMark *>(block.userData()) != nullptr;
}

void OnDemandHighlighting::forget(QTextBlock block, int count)
{
    for (; block.isValid() && count > 0; block = block.next(), --count) {
        if (block.userData())
            block.setUserData(nullptr);
    }
}

void OnDemandHighlighting::forgetColours()
{
    forget(m_document->firstBlock(), m_document->blockCount());
}

void OnDemandHighlighting::knowStatesUpTo(const QTextBlock &last, const QString &wholeText)
{
    const int lastNumber = last.blockNumber();
    if (lastNumber < m_statesKnown)
        return;
    m_highlighter->followStates(m_document->findBlockByNumber(m_statesKnown), [&](QTextBlock block, int state) {
        block.setUserState(state);
        return block != last;
    }, wholeText);
    m_statesKnown = lastNumber + 1;
}

void OnDemandHighlighting::colourBlocks(QTextBlock first, int count, const QString &wholeText)
{
    if (!first.isValid() || count <= 0)
        return;
    QTextBlock last = first;
    for (int i = 1; i < count && last.next().isValid(); ++i)
        last = last.next();
    // With every state up to the last line known, colouring a line leaves its
    // state as it was, and the highlighter goes on to no further line.
    knowStatesUpTo(last, wholeText);
    for (QTextBlock block = first;; block = block.next()) {
        if (!isColoured(block)) {
            m_highlighter->recolour(block, true);
            block.setUserData(new ColouredMark);
        }
        if (block == last)
            break;
    }
}

void OnDemandHighlighting::contentsChanged(int position, int, int charsAdded)
{
    const int count = m_document->blockCount();
    const int delta = count - m_blockCount;
    m_blockCount = count;
    QTextBlock first = m_document->findBlock(position);
    if (!first.isValid())
        first = m_document->lastBlock();
    const int firstNumber = first.blockNumber();
    if (firstNumber >= m_statesKnown)
        return;
    QTextBlock last = m_document->findBlock(position + charsAdded);
    const int lastNumber = last.isValid() ? last.blockNumber() : count - 1;
    if (lastNumber - delta >= m_statesKnown) {
        // The change runs into lines whose state was never known.
        forget(first, lastNumber - firstNumber + 1);
        m_statesKnown = firstNumber;
        return;
    }
    m_statesKnown += delta;

    // The changed lines, and the one after them, are coloured again at once,
    // so that the layout takes their new colours with the change. After them
    // the states are followed for as long as a line may begin otherwise than
    // before: in another state, or inside a token that begins in the changed
    // lines. Such a line loses its colours and is marked for a new layout, and
    // an editor colours it again when it paints it.
    const int changeEnd = last.isValid() ? last.position() + last.length() : m_document->characterCount();
    bool previousAffected = true;
    int dirtyFrom = -1;
    int dirtyEnd = -1;
    // Coloured after the states are followed, which uses the scanner too.
    // The lines before the change from the start of the token that holds it
    // on go with them: where that token ends, and so its colours, may change.
    QVector<QTextBlock> recolouredBefore;
    QVector<QTextBlock> recoloured;
    if (const QTextBlock before = first.previous(); before.isValid()) {
        for (QTextBlock block = m_document->findBlock(TokenHighlighter::origin(before, before.userState()));
             block.isValid() && block != first; block = block.next()) {
            if (isColoured(block))
                recolouredBefore.append(block);
        }
    }
    m_highlighter->followStates(first, [&](QTextBlock block, int state) {
        const int number = block.blockNumber();
        if (number >= m_statesKnown)
            return false;
        const bool changed = state != block.userState();
        block.setUserState(state);
        if (isColoured(block)) {
            if (number <= lastNumber + 1) {
                recoloured.append(block);
            } else if (previousAffected) {
                block.setUserData(nullptr);
                if (dirtyFrom < 0)
                    dirtyFrom = block.position();
                dirtyEnd = block.position() + block.length();
            }
        }
        previousAffected = changed || (state > 0 && TokenHighlighter::origin(block, state) < changeEnd);
        return number <= lastNumber || previousAffected;
    });
    // The states of the lines before the change were not followed again.
    for (const QTextBlock &block : qAsConst(recolouredBefore))
        m_highlighter->recolour(block, false);
    for (const QTextBlock &block : qAsConst(recoloured))
        m_highlighter->recolour(block, true);
    if (dirtyFrom >= 0)
        m_document->markContentsDirty(dirtyFrom, dirtyEnd - dirtyFrom);
}
