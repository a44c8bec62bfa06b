#pragma once

#include <QObject>
#include <QPointer>
#include <QTextBlock>

class TokenHighlighter;
class QTextDocument;

// Colours a source document only where it is shown. Left to itself, a
// highlighter colours every line that a change reaches, and opening a file
// reaches every line; here an editor asks for the lines it is about to paint
// (colourBlocks), and only those are coloured. What each line's colours
// depend on besides its own text, where the token that it begins in started
// (a comment, a literal, a preprocessor line over several lines), is kept for
// the lines from the top down to the last one asked for by a quick pass of the
// scanner; the highlighter keeps it in each block's state. A coloured line is
// coloured again when its text changes, or when a change above it changes the
// token it begins in.
//
// While it lives it takes the highlighter's own reaction to changes away.
class OnDemandHighlighting : public QObject
{
    Q_OBJECT
public:
    OnDemandHighlighting(QTextDocument *document, TokenHighlighter *highlighter);
    ~OnDemandHighlighting() override;

    // Colours the lines from `first` on, `count` of them, that are not
    // coloured yet. The caller may give the document's whole text with the
    // lines joined by LF, when it has it at hand, to save reading it.
    void colourBlocks(QTextBlock first, int count, const QString &wholeText = QString());
    // A new layout holds no colours: every line is to be coloured anew.
    void forgetColours();

private:
    QTextDocument *m_document;
    QPointer<TokenHighlighter> m_highlighter;
    // The leading lines whose end state is known.
    int m_statesKnown = 0;
    int m_blockCount;

    void contentsChanged(int position, int charsRemoved, int charsAdded);
    // Makes the end state of every line up to `last` known.
    void knowStatesUpTo(const QTextBlock &last, const QString &wholeText);
    static bool isColoured(const QTextBlock &block);
    static void forget(QTextBlock block, int count);
};
