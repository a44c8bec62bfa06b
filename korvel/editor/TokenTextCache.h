#pragma once

#include <QString>
#include <QVector>

// Hands out one shared QString for each short token text that recurs
// (keywords, punctuation, common names), so that stored tokens share their
// characters instead of holding a copy each. The table stops growing when
// full; texts that do not fit are copied as usual.
class TokenTextCache
{
public:
    QString text(const QChar *begin, int length);

private:
    static constexpr int maximumLength = 16;
    static constexpr int slotCount = 1 << 13;
    static constexpr int maximumEntries = slotCount / 2;
    QVector<QString> table = QVector<QString>(slotCount);
    int entries = 0;
};
