// Random runs of the main window, each ended by closing it as Alt+F4 does: the
// window closes, the event loop ends, and no window, child process or
// temporary file of a save is left.
#include "MainWindowDriver.h"

#include <QtTest>

class TestMainWindowDriver : public QObject
{
    Q_OBJECT
private slots:
    void closesAfterRandomActions_data();
    void closesAfterRandomActions();
};

void TestMainWindowDriver::closesAfterRandomActions_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed : {1, 2, 3})
        QTest::addRow("seed %llu", seed) << seed;
}

void TestMainWindowDriver::closesAfterRandomActions()
{
    QFETCH(quint64, seed);
    MainWindowDriver::Settings settings;
    settings.seed = seed;
    settings.steps = 150;
    settings.designerProgram = QStringLiteral(TOOLCHAIN_BIN_DIR "/Korvel");
    const MainWindowDriver::Outcome outcome = MainWindowDriver::run(settings);
    QVERIFY2(outcome.passed(), qPrintable(outcome.failures.join('\n') + QStringLiteral("\n") + outcome.log));
}

QTEST_MAIN(TestMainWindowDriver)
#include "tst_MainWindowDriver.moc"
