#include "editor/OnDemandHighlighting.h"

#include "editor/DocumentText.h"
#include "editor/RuleHighlighter.h"

#include <QTextDocument>

namespace {

// Marks a line whose colours are up to date.
class ColouredMark : public QTextBlockUserData
{
};

// The highlighter's private reaction to document changes, which re-colours the
// changed lines; its public rehighlightBlock() would wrap the same work in an
// edit block, which must not happen while the document reports a change.
const char reformatSignature[] = "_q_reformatBlocks(int,int,int)";

} // namespace

OnDemandHighlighting::OnDemandHighlighting(QTextDocument *document, RuleHighlighter *highlighter)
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

void OnDemandHighlighting::recolour(const QTextBlock &block)
{
    if (!QMetaObject::invokeMethod(m_highlighter, "_q_reformatBlocks", Qt::DirectConnection,
                                   Q_ARG(int, block.position()), Q_ARG(int, 0), Q_ARG(int, block.length() - 1)))
        qWarning("OnDemandHighlighting: the highlighter has no %s", reformatSignature);
}

void OnDemandHighlighting::knowStatesUpTo(const QTextBlock &last, const QString &wholeText)
{
    const int lastNumber = last.blockNumber();
    if (lastNumber < m_statesKnown)
        return;
    QTextBlock block = m_document->findBlockByNumber(m_statesKnown);
    int previous = block.previous().isValid() ? block.previous().userState() : 0;
    // The lines are read in one piece rather than one string each.
    const int from = block.position();
    const int to = last.position() + last.length() - 1;
    const QString copy = wholeText.isNull() ? documentText(m_document, from, to) : QString();
    const QStringRef lines = wholeText.isNull() ? QStringRef(&copy) : wholeText.midRef(from, to - from);
    int start = 0;
    for (int number = m_statesKnown; number <= lastNumber; block = block.next(), ++number) {
        const int length = block.length() - 1;
        previous = RuleHighlighter::endState(lines.mid(start, length), previous);
        block.setUserState(previous);
        start += length + 1;
    }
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
            recolour(block);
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

    // The changed lines are coloured again at once, so that the layout takes
    // their new colours with the change. After them the states are followed
    // for as long as a line begins in another state than before; such a line
    // loses its colours and is marked for a new layout, and an editor colours
    // it again when it paints it.
    int previous = first.previous().isValid() ? first.previous().userState() : 0;
    bool previousChanged = false;
    int dirtyFrom = -1;
    int dirtyEnd = -1;
    int number = firstNumber;
    for (QTextBlock block = first; block.isValid() && number < m_statesKnown; block = block.next(), ++number) {
        if (number > lastNumber && !previousChanged)
            break;
        const QString text = block.text();
        const int state = RuleHighlighter::endState(QStringRef(&text), previous);
        previousChanged = state != block.userState();
        block.setUserState(state);
        previous = state;
        if (!isColoured(block))
            continue;
        if (number <= lastNumber) {
            recolour(block);
        } else {
            block.setUserData(nullptr);
            if (dirtyFrom < 0)
                dirtyFrom = block.position();
            dirtyEnd = block.position() + block.length();
        }
    }
    if (dirtyFrom >= 0)
        m_document->markContentsDirty(dirtyFrom, dirtyEnd - dirtyFrom);
}
