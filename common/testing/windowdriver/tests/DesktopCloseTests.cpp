// Closing windows as a desktop asks, on a virtual X server with a window manager: the
// window manager's close request reaches the window it is sent to, and Alt+F4 closes the
// active window and no other; a window that refuses to close stays.
#include "windowdriver/DesktopClose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QtTest>

namespace {

class Window : public QWidget
{
public:
    explicit Window(const QString& title, bool refuses = false)
        : refuses(refuses)
    {
        setWindowTitle(title);
        resize(300, 200);
    }
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        event->setAccepted(!refuses);
    }

private:
    bool refuses;
};

} // namespace

class DesktopCloseTests : public QObject
{
    Q_OBJECT
private slots:
    void aWindowManagerRuns();
    void closeRequestReachesItsWindow();
    void altF4ClosesTheActiveWindow();
    void aWindowMayRefuse();
};

void DesktopCloseTests::aWindowManagerRuns()
{
    QVERIFY(DesktopClose::available());
}

void DesktopCloseTests::closeRequestReachesItsWindow()
{
    Window target("target");
    Window other("other");
    other.show();
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    DesktopClose::requestClose(&target);
    QTRY_VERIFY(!target.isVisible());
    QCOMPARE(target.closeRequests, 1);
    QVERIFY(other.isVisible());
    QCOMPARE(other.closeRequests, 0);
}

void DesktopCloseTests::altF4ClosesTheActiveWindow()
{
    Window first("first");
    Window second("second");
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    DesktopClose::activate(&first);
    QTRY_COMPARE(QApplication::activeWindow(), &first);
    DesktopClose::pressAltF4();
    QTRY_VERIFY(!first.isVisible());
    QVERIFY(second.isVisible());
    QCOMPARE(second.closeRequests, 0);
}

void DesktopCloseTests::aWindowMayRefuse()
{
    Window clinging("clinging", true);
    clinging.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clinging));
    DesktopClose::requestClose(&clinging);
    QTRY_COMPARE(clinging.closeRequests, 1);
    QTest::qWait(200);
    QVERIFY(clinging.isVisible());
}

QTEST_MAIN(DesktopCloseTests)
#include "DesktopCloseTests.moc"
