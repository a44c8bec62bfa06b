// Random runs of the main window, each ended by closing it as Alt+F4 does: the
// window closes, the event loop ends, and no window, child process or
// temporary file of a save is left. On an X server with a window manager (the
// test korvel_workbench_windowdriver_desktop) the window manager closes it.
#include "MainWindowDriver.h"
#include "windowdriver/DesktopClose.h"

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
    // On a desktop the runs are there for the window manager's closing; the
    // wide sweeps of both run through bench/korvel-window-driver.
    settings.steps = QGuiApplication::platformName() == QLatin1String("xcb") ? 60 : 150;
    settings.designerProgram = QStringLiteral(TOOLCHAIN_BIN_DIR "/Korvel");
    const MainWindowDriver::Outcome outcome = MainWindowDriver::run(settings);
    QVERIFY2(outcome.passed(), qPrintable(outcome.failures.join('\n') + QStringLiteral("\n") + outcome.log));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QVERIFY2(DesktopClose::available(), "no window manager runs on the display");
        QVERIFY(outcome.desktopCloses > 0);
    }
}

QTEST_MAIN(TestMainWindowDriver)
#include "tst_MainWindowDriver.moc"
