// A few seeds of the driver of the trace viewer's windows: drawn actions on the main
// window, the node views, the settings dialog and the receiver of later starts, then
// the program closed as its user closes it, leaving nothing behind; on an X server with
// a window manager (the test vesprin_widgets_windowdriver_desktop), closed by the window
// manager. The bench program vesprin-window-driver-bench runs many more, and starts second
// instances of the program too.
#include "resources/VesprinResources.h"
#include "windowdriver/DesktopClose.h"
#include "windowdriver/ViewerDriver.h"

#include <QtTest>

class ViewerDriverTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seededRuns_data();
    void seededRuns();
};

void ViewerDriverTests::initTestCase()
{
    initVesprinResources();
}

void ViewerDriverTests::seededRuns_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed : {1, 2, 3})
        QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
}

void ViewerDriverTests::seededRuns()
{
    QFETCH(quint64, seed);
    ViewerDriver::Options options;
    options.seed = seed;
    options.steps = 25;
    options.fixturesDir = FIXTURES_DIR;
    const ViewerDriver::Outcome outcome = ViewerDriver(options).run();
    if (!outcome.failures.isEmpty())
        QFAIL(qPrintable(outcome.failures.join('\n') + "\n" + outcome.log));
    QCOMPARE(outcome.actions, options.steps);
    if (QGuiApplication::platformName() == "xcb") {
        QVERIFY2(DesktopClose::available(), "no window manager runs on the display");
        QVERIFY(outcome.desktopCloses > 0);
    }
}

QTEST_MAIN(ViewerDriverTests)
#include "ViewerDriverTests.moc"
