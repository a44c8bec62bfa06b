#pragma once

#include <QLCDNumber>

// A segment display of a fixed number of digit cells, the decimal point taking one.
// It shows a value with one decimal; a value too wide for that is shown rounded to a
// whole number, and one too wide even then shows the overflow mark, "OL" ("-OL" below
// zero). It never shows a value cut to its last digits.
class ValueDisplay : public QLCDNumber {
    Q_OBJECT
public:
    explicit ValueDisplay(int digits, QWidget *parent = nullptr);

    void showValue(double value);

    // The text in the display's cells, without the blanks in front.
    QString text() const { return m_text; }

    // What a display of the given number of cells shows for the value.
    static QString textFor(double value, int digits);

private:
    void showText(const QString &text);

    QString m_text;
};
