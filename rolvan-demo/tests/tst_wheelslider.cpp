#include "widgets/wheelslider.h"

#include <QSignalSpy>
#include <QtTest>

class WheelSliderTest : public QObject {
    Q_OBJECT
private slots:
    void sliderStartsCentredWithItsSteps();
    void sliderDoubleClickRecentres();
};

void WheelSliderTest::sliderStartsCentredWithItsSteps()
{
    WheelSlider slider(Qt::Vertical);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 50);
    QCOMPARE(slider.value(), 25);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    QCOMPARE(slider.value(), 35);
    QTest::keyClick(&slider, Qt::Key_Down);
    QCOMPARE(slider.value(), 34);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    QCOMPARE(slider.value(), 24);
    QTest::keyClick(&slider, Qt::Key_Up);
    QCOMPARE(slider.value(), 25);
}

void WheelSliderTest::sliderDoubleClickRecentres()
{
    WheelSlider slider(Qt::Vertical);
    QSignalSpy changes(&slider, &QSlider::valueChanged);
    slider.setValue(40);
    auto doubleClick = [&slider] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    doubleClick();
    QCOMPARE(slider.value(), 25);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().at(0).toInt(), 25);
    doubleClick();
    QCOMPARE(changes.size(), 2);
}

QTEST_MAIN(WheelSliderTest)
#include "tst_wheelslider.moc"
