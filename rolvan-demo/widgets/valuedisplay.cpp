/*
 * Chooses the most exact text that fits the cells and keeps a copy for text().
 */
#include "widgets/valuedisplay.h"

namespace {

const QString overflowMark = QStringLiteral("OL");

} // namespace

ValueDisplay::ValueDisplay(int digits, QWidget *parent)
    : QLCDNumber(digits, parent)
{
    showText(QStringLiteral("0"));
}

void ValueDisplay::showValue(double value)
{
    showText(textFor(value, digitCount()));
}

// With 4 cells, 999.75 fails as "999.8" and fits as "1000"; -1000 fails both ways and gives "-OL".
QString ValueDisplay::textFor(double value, int digits)
{
    for (int decimals : {1, 0}) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.size() <= digits)
            return text;
    }
    return value < 0 ? QLatin1Char('-') + overflowMark : overflowMark;
}

void ValueDisplay::showText(const QString &text)
{
    m_text = text;
    display(text);
}
