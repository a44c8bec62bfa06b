#include "workbench/ElidedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

namespace {

const QChar ellipsis(0x2026);

// The text as the label lays it out, in its font.
void layOut(QTextDocument &document, const QString &text, const QFont &font)
{
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
}

// The document with its characters from `from` to `to` replaced by an ellipsis.
void cut(QTextDocument &document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(QString(ellipsis));
}

} // namespace

void ignoreTextWidth(QLabel *label)
{
    // The layouts take neither a width hint nor a minimum width from the text.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    ignoreTextWidth(this);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    showFitting();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showFitting();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showFitting();
}

void ElidedLabel::showFitting()
{
    const int room = contentsRect().width();
    QTextDocument document;
    layOut(document, m_fullText, font());
    if (document.idealWidth() <= room) {
        setText(m_fullText);
        setToolTip(QString());
        return;
    }
    // The longest word is a name, which goes first; the rest of the text is
    // short, and goes only when the name alone leaves too little.
    const QString plain = document.toPlainText();
    int from = 0;
    int to = 0;
    for (int start = 0; start < plain.size();) {
        int end = plain.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = plain.size();
        if (end - start > to - from) {
            from = start;
            to = end;
        }
        start = end + 1;
    }
    QString shown;
    if (!elideWithin(from, to, room, &shown))
        elideWithin(0, plain.size(), room, &shown);
    setText(shown);
    setToolTip(m_fullText);
}

bool ElidedLabel::elideWithin(int from, int to, int room, QString *shown) const
{
    QTextDocument rest;
    layOut(rest, m_fullText, font());
    const QString part = rest.toPlainText().mid(from, to - from);
    cut(rest, from, to);
    const QFontMetrics metrics(font());
    // What the rest leaves, measured in the plain font first: bold parts of rich
    // text are wider, so the width asked for shrinks by what is still too much.
    int width = room - qCeil(rest.idealWidth()) + metrics.horizontalAdvance(ellipsis);
    while (width > 0) {
        const QString elided = metrics.elidedText(part, Qt::ElideMiddle, width);
        int kept = 0;
        while (kept < elided.size() && kept < part.size() && elided.at(kept) == part.at(kept))
            ++kept;
        QTextDocument cutShort;
        layOut(cutShort, m_fullText, font());
        cut(cutShort, from + kept, to - qMax(0, elided.size() - kept - 1));
        *shown = Qt::mightBeRichText(m_fullText) ? cutShort.toHtml() : cutShort.toPlainText();
        const int excess = qCeil(cutShort.idealWidth()) - room;
        if (excess <= 0)
            return true;
        width -= excess;
    }
    return false;
}
