// One project operation at a time, as its own mechanism: work handed in while
// no operation runs runs at once (whenIdle) or on the next turn of the event
// loop (later); work handed in while one runs waits until the last nested
// operation has ended, and then runs on a later turn, not inside the end of the
// operation; work of the same kind for the same object arriving twice runs
// once, in the place of the first; work whose object is gone, or that was
// dropped, does not run; and work that itself runs an operation holds back the
// rest until it has ended.
#include "project/PXProjectOperations.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

#include <memory>

class TestPXProjectOperations : public QObject
{
    Q_OBJECT

private slots:
    void idleWorkRunsAtOnceOrOnTheNextTurn()
    {
        QStringList ran;
        QObject context;
        QVERIFY(!PXProjectOperations::isRunning());
        PXProjectOperations::whenIdle(&context, "now", [&ran] { ran << "now"; });
        QCOMPARE(ran, QStringList{"now"});
        PXProjectOperations::later(&context, "later", [&ran] { ran << "later"; });
        QCOMPARE(ran, QStringList{"now"});
        QTRY_COMPARE(ran, (QStringList{"now", "later"}));
    }

    void workWaitsForTheLastNestedOperation()
    {
        QStringList ran;
        QObject context;
        {
            PXProjectOperations::Operation outer;
            {
                PXProjectOperations::Operation inner;
                QVERIFY(PXProjectOperations::isRunning());
                PXProjectOperations::whenIdle(&context, "a", [&ran] { ran << "a"; });
                PXProjectOperations::later(&context, "b", [&ran] { ran << "b"; });
            }
            // As a question's event loop runs it.
            QTest::qWait(20);
            QVERIFY(ran.isEmpty());
        }
        // Not inside the end of the operation.
        QVERIFY(ran.isEmpty());
        QVERIFY(!PXProjectOperations::isRunning());
        QTRY_COMPARE(ran, (QStringList{"a", "b"}));
    }

    void workArrivingTwiceRunsOnceInItsPlace()
    {
        QStringList ran;
        QObject one;
        QObject other;
        {
            PXProjectOperations::Operation running;
            PXProjectOperations::whenIdle(&one, "reload", [&ran] { ran << "first reload"; });
            PXProjectOperations::whenIdle(&other, "reload", [&ran] { ran << "other's reload"; });
            PXProjectOperations::whenIdle(&one, "open", [&ran] { ran << "open"; });
            PXProjectOperations::whenIdle(&one, "reload", [&ran] { ran << "second reload"; });
        }
        QTRY_COMPARE(ran, (QStringList{"second reload", "other's reload", "open"}));
        QTest::qWait(20);
        QCOMPARE(ran.size(), 3);
    }

    void goneOrDroppedWorkDoesNotRun()
    {
        QStringList ran;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        {
            PXProjectOperations::Operation running;
            PXProjectOperations::whenIdle(gone.get(), "file change", [&ran] { ran << "gone"; });
            PXProjectOperations::whenIdle(&kept, "reload", [&ran] { ran << "dropped"; });
            PXProjectOperations::whenIdle(&kept, "open", [&ran] { ran << "kept"; });
            gone.reset();
            PXProjectOperations::drop(&kept, "reload");
        }
        QTRY_COMPARE(ran, QStringList{"kept"});
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{"kept"});
    }

    // Waiting work that runs an operation of its own, in whose question the
    // event loop runs, holds back the work after it until it has ended.
    void workThatRunsAnOperationHoldsBackTheRest()
    {
        QStringList ran;
        QObject context;
        {
            PXProjectOperations::Operation running;
            PXProjectOperations::whenIdle(&context, "open", [&ran] {
                PXProjectOperations::Operation opening;
                ran << "open asks";
                QTest::qWait(50);
                ran << "open answered";
            });
            PXProjectOperations::whenIdle(&context, "file change", [&ran] { ran << "file read"; });
        }
        QTRY_COMPARE(ran, (QStringList{"open asks", "open answered", "file read"}));
    }
};

QTEST_GUILESS_MAIN(TestPXProjectOperations)
#include "tst_PXProjectOperations.moc"
