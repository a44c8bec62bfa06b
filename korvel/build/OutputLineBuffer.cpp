/*
 * Decodes process output and holds back the text after the last newline until more arrives, it
 * grows too long or takeRest fetches it.
 */
#include "build/OutputLineBuffer.h"

#include <QTextCodec>
#include <QTextDecoder>

OutputLineBuffer::OutputLineBuffer()
    : m_decoder(QTextCodec::codecForLocale()->makeDecoder())
{
}

OutputLineBuffer::~OutputLineBuffer() = default;

QString OutputLineBuffer::take(const QByteArray &chunk)
{
    QString decoded = m_decoder->toUnicode(chunk);
    decoded.remove(QChar(0));
    m_pending += decoded;
    const int end = m_pending.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return m_pending.size() > longestLine ? takeRest() : QString();
    // With "ab" pending, the chunk "c\nde" returns "abc\n" and leaves "de" pending.
    const QString lines = m_pending.left(end + 1);
    m_pending.remove(0, end + 1);
    return lines;
}

QString OutputLineBuffer::takeRest()
{
    if (m_pending.isEmpty())
        return QString();
    QString rest = m_pending + QLatin1Char('\n');
    m_pending.clear();
    return rest;
}
