/*
 * Runs the window driver once for each of three seeds and passes when it returns no faults.
 */
#include "windowdriver/rolvanwindowdriver.h"

#include <QtTest>

// A few seeds of the window's random-action driver; bench/rolvan-window-driver runs
// many more.
class WindowDriverTest : public QObject {
    Q_OBJECT
private slots:
    void runsWithoutFault_data();
    void runsWithoutFault();
};

void WindowDriverTest::runsWithoutFault_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed : {1, 2, 3})
        QTest::addRow("seed %llu", seed) << seed;
}

void WindowDriverTest::runsWithoutFault()
{
    QFETCH(quint64, seed);
    RolvanWindowDriver driver(seed, {ROLVAN_MODEL_DIR});
    const QStringList faults = driver.run(40);
    // On failure the message carries the faults and the driver's log, and the row's name gives the
    // seed to repeat the run with.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n') + '\n' + driver.logText()));
}

QTEST_MAIN(WindowDriverTest)
#include "tst_windowdriver.moc"
