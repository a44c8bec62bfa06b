// The box that tells the result of a clock alignment: whatever the length of its text,
// it fits the screen, its text scrolls and its OK button is within the box.
#include "widgets/InformationBox.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

class InformationBoxTests : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void InformationBoxTests::fitsTheScreen_data()
{
    // Every pair of nodes gets a report, n * (n - 1) / 2 in all: 1 for two nodes, 45 for ten and
    // 780 for forty.
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("two nodes") << 1 << false;
    QTest::newRow("ten nodes") << 45 << true;
    QTest::newRow("forty nodes") << 780 << true;
}

void InformationBoxTests::fitsTheScreen()
{
    QFETCH(int, pairs);
    QFETCH(bool, scrolls);
    QStringList reports;
    // Each report ends with a newline and the join adds another, so a blank line separates them.
    for (int pair = 0; pair < pairs; ++pair)
        reports << QString("[%1] node%1 / [%2] node%2\nreal displacement: -123456789 nsec\n"
                           "calc displacement: 987654321 nsec\n")
                       .arg(pair)
                       .arg(pair + 1);
    InformationBox box("Vesprin MP Sync Info", reports.join('\n'));
    box.show();
    // Sizes and scroll ranges are settled only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame is measured, so the title bar has to fit as well.
    QVERIFY2(box.frameGeometry().height() <= screen.height(), qPrintable(QString::number(box.height())));
    QCOMPARE(box.textView()->verticalScrollBar()->maximum() > 0, scrolls);
    // Lines must never need sideways scrolling, however many there are.
    QCOMPARE(box.textView()->horizontalScrollBar()->maximum(), 0);
    QPushButton* ok = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isVisible());
    // The button sits inside the button box, so its corner is mapped to the dialog's coordinates
    // before comparing.
    QVERIFY(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(InformationBoxTests)
#include "InformationBoxTests.moc"
