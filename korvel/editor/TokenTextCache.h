#pragma once

#include <QString>
#include <QVector>

// Hands out one shared QString for each short token text that recurs
// (keywords, punctuation, common names), so that stored tokens share their
// characters instead of holding a copy each. The table starts small and
// doubles as it fills, up to a limit (a large file has tens of thousands of
// names); texts that do not fit then are copied as usual.
class TokenTextCache
{
public:
    QString text(const QChar *begin, int length);

private:
    static constexpr int maximumLength = 16;
    static constexpr int initialSlots = 1 << 10;
    static constexpr int maximumSlots = 1 << 16;
    QVector<QString> table = QVector<QString>(initialSlots);
    int entries = 0;

    // The slot that holds the text, or the empty slot where it belongs.
    QString &slotOf(const QChar *begin, int length);
    void grow();
};
