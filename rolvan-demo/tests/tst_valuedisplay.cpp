#include "widgets/valuedisplay.h"

#include <QtTest>

#include <limits>

class ValueDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheWidestFormThatFits_data();
    void showsTheWidestFormThatFits();
    void startsAtZero();
};

void ValueDisplayTest::showsTheWidestFormThatFits_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("7: one decimal") << 7 << 45.0 << "45.0";
    QTest::newRow("7: widest with a decimal") << 7 << 99999.9 << "99999.9";
    QTest::newRow("7: widest with a decimal below zero") << 7 << -9999.9 << "-9999.9";
    QTest::newRow("7: rounded, below zero") << 7 << -99999.9 << "-100000";
    QTest::newRow("7: rounded to a whole number") << 7 << -12345.5 << "-12346";
    QTest::newRow("7: rounding adds a digit") << 7 << 99999.96 << "100000";
    QTest::newRow("7: widest whole number") << 7 << 8388607.99609375 << "8388608";
    QTest::newRow("7: too wide below zero") << 7 << -8388608.0 << "-OL";
    QTest::newRow("7: too wide") << 7 << 12345678.0 << "OL";
    QTest::newRow("7: tiny below zero") << 7 << -1.0 / 256 << "-0.0";
    QTest::newRow("4: one decimal") << 4 << 0.25 << "0.3";
    QTest::newRow("4: below zero, whole") << 4 << -11.0 << "-11";
    QTest::newRow("4: rounded up to four digits") << 4 << 999.75 << "1000";
    QTest::newRow("4: widest below zero") << 4 << -999.0 << "-999";
    QTest::newRow("4: too wide below zero") << 4 << -1000.0 << "-OL";
    QTest::newRow("4: too wide") << 4 << 12345.0 << "OL";
    QTest::newRow("4: largest peer value") << 4 << double(std::numeric_limits<qint32>::max()) / 256 << "OL";
}

void ValueDisplayTest::showsTheWidestFormThatFits()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(QString, text);
    ValueDisplay display(digits);
    display.showValue(value);
    QCOMPARE(display.text(), text);
    QVERIFY(display.text().size() <= display.digitCount());
    QCOMPARE(display.checkOverflow(display.value()), false);
    if (!text.endsWith("OL"))
        QCOMPARE(display.value(), text.toDouble());
}

void ValueDisplayTest::startsAtZero()
{
    ValueDisplay display(7);
    QCOMPARE(display.digitCount(), 7);
    QCOMPARE(display.text(), QString("0"));
    QCOMPARE(display.value(), 0.0);
}

QTEST_MAIN(ValueDisplayTest)
#include "tst_valuedisplay.moc"
