#include "dialog/DialogPrompt.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

// The progress report of the designer's prompt is a real dialog.
class TestDialogPrompt : public QObject
{
    Q_OBJECT

private slots:
    void progressIsAModalDialogWithoutCancel();

private:
    static QProgressDialog *shownDialog();
};

QProgressDialog *TestDialogPrompt::shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget))
            return dialog;
    }
    return nullptr;
}

void TestDialogPrompt::progressIsAModalDialogWithoutCancel()
{
    DialogPrompt prompt;
    prompt.beginProgress("Parsing...", 3);
    QProgressDialog *dialog = shownDialog();
    QVERIFY(dialog);
    // Not at once: only once the work has lasted a while.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->minimumDuration(), DialogPrompt::progressDelay);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->parentWidget());
    QCOMPARE(dialog->labelText(), QString("Parsing..."));
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 3);
    QCOMPARE(dialog->value(), 0);
    QVERIFY(!dialog->findChild<QPushButton *>());
    QCOMPARE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::CustomizeWindowHint));
    prompt.advanceProgress();
    QCOMPARE(dialog->value(), 1);
    prompt.endProgress();
    QVERIFY(!shownDialog());
}

QTEST_MAIN(TestDialogPrompt)
#include "tst_DialogPrompt.moc"
