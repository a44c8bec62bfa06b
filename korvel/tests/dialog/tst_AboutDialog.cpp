// The about box: its texts from top to bottom, its fixed size and its button.
#include "dialog/AboutDialog.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Each test has its own dialog on the stack. Where it is shown, show() is used instead of exec(),
// so the test keeps control and can read the state right after a click or key.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void textsFromTopToBottom()
    {
        AboutDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Korvel"));
        QLayout *layout = dialog.layout();
        // Checked before the items are read, as itemAt() gives null past the end.
        QCOMPARE(layout->count(), 3);
        QCOMPARE(qobject_cast<QLabel *>(layout->itemAt(0)->widget())->text(), QString("<img src=\":/aboutLogo.png\">"));
        auto *text = qobject_cast<QLabel *>(layout->itemAt(1)->widget());
        QCOMPARE(text->text(), QString("<p align=\"center\"><b>Korvel</b></p>        <p align=\"center\">Version 1.6.9.0</p>"));
        QCOMPARE(qobject_cast<QPushButton *>(layout->itemAt(2)->widget())->text(), QString("Ok"));
        for (int i = 0; i < layout->count(); ++i)
            QCOMPARE(layout->itemAt(i)->alignment(), Qt::AlignHCenter);
    }

    void cannotBeResized()
    {
        AboutDialog dialog(nullptr);
        dialog.show();
        // SetFixedSize holds the dialog at its size hint, which makes the minimum and maximum size
        // equal once it is shown.
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void okAndEscapeClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Ok") << false;
        QTest::newRow("Escape") << true;
    }
    void okAndEscapeClose()
    {
        QFETCH(bool, escape);
        AboutDialog dialog(nullptr);
        dialog.show();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton *>()->click();
        QVERIFY(!dialog.isVisible());
        // Rejected is 0, which is also the result of a dialog not yet closed, so for Escape it is
        // the visibility check that proves the closing.
        QCOMPARE(dialog.result(), escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_AboutDialog.moc"
