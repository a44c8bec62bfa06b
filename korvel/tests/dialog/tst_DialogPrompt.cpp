/*
 * Checks the prompt against real Qt widgets, found from outside through QApplication since the
 * prompt does not hand them out. Progress does not block, so its test steps through begin, advance
 * and end and looks at the dialog in between. Questions and file dialogs block in their own event
 * loop, so those tests queue a zero timer first; it fires inside that loop, notes what is shown in
 * seen and ends the dialog, after which the returned answer is compared.
 */
#include "dialog/DialogPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QtTest>

// The designer's prompt shows real boxes and dialogs.
class TestDialogPrompt : public QObject
{
    Q_OBJECT

private slots:
    void progressIsAModalDialogWithoutCancel();
    void aYesNoQuestionOffersYesAndNoOnly_data();
    void aYesNoQuestionOffersYesAndNoOnly();
    void fileAndFolderDialogs_data();
    void fileAndFolderDialogs();

private:
    static QProgressDialog *shownDialog();
};

// Finds a progress dialog whether or not it is visible, which lets the test look at it during the
// delay. Null means that none exists.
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
    // Waits with the event loop running, so that the dialog's own timer can show it. The delay
    // must stay shorter than the five seconds this waits by default.
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->parentWidget());
    QCOMPARE(dialog->labelText(), QString("Parsing..."));
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 3);
    QCOMPARE(dialog->value(), 0);
    QVERIFY(!dialog->findChild<QPushButton *>());
    // The flags are split into the window type and the hints. CustomizeWindowHint alone turns off
    // the default title bar hints, so no close button is asked for.
    QCOMPARE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::CustomizeWindowHint));
    prompt.advanceProgress();
    QCOMPARE(dialog->value(), 1);
    prompt.endProgress();
    // Ended at step 1 of 3, the dialog must be gone as soon as endProgress() returns, since no
    // events run before this check.
    QVERIFY(!shownDialog());
}

void TestDialogPrompt::aYesNoQuestionOffersYesAndNoOnly_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(PXPrompt::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(PXPrompt::No);
}

void TestDialogPrompt::aYesNoQuestionOffersYesAndNoOnly()
{
    QFETCH(int, button);
    QFETCH(int, answer);
    DialogPrompt prompt;
    QStringList seen;
    // Must be queued before askYesNo(), which returns only after a button is pressed. Capturing by
    // reference works because the locals live until that call is over.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen << box->windowTitle() << box->text();
        // The buttons are flags joined into one number, so equality with Yes | No also rules out a
        // third button.
        seen << QString::number(int(box->standardButtons()));
        box->button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(int(prompt.askYesNo("Korvel", "Reload?")), answer);
    QCOMPARE(seen, (QStringList{"Korvel", "Reload?", QString::number(int(QMessageBox::Yes | QMessageBox::No))}));
}

void TestDialogPrompt::fileAndFolderDialogs_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("file chosen") << false << true;
    QTest::newRow("file cancelled") << false << false;
    QTest::newRow("folder chosen") << true << true;
    QTest::newRow("folder cancelled") << true << false;
}

// A file or folder dialog with the title, opened at the start folder; the path
// chosen, or a null text when cancelled.
void TestDialogPrompt::fileAndFolderDialogs()
{
    QFETCH(bool, directory);
    QFETCH(bool, chosen);
    QTemporaryDir folder;
    QDir(folder.path()).mkdir("sub");
    QFile(folder.filePath("main.c")).open(QIODevice::WriteOnly);
    // Both entries exist in the folder, so the dialog can select and accept either: the row
    // "folder chosen" expects the path of sub, "file chosen" that of main.c.
    const QString target = folder.filePath(directory ? "sub" : "main.c");
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen << dialog->windowTitle() << dialog->directory().path()
             << (dialog->testOption(QFileDialog::ShowDirsOnly) ? "folders only" : dialog->nameFilters().join(';'))
             << (dialog->fileMode() == QFileDialog::ExistingFile ? "an existing file" : "");
        if (!chosen)
            return dialog->reject();
        dialog->selectFile(target);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    DialogPrompt prompt;
    const QString answer = directory ? prompt.folder("Chose directory", folder.path())
                                     : prompt.file("Chose file", folder.path(), "All Files (*)");
    // For a folder the third entry is "folders only" and the fourth is empty, as the file mode is
    // then not ExistingFile. For a file they are the name filter and "an existing file".
    QCOMPARE(seen, (QStringList{directory ? "Chose directory" : "Chose file", folder.path(),
                                directory ? "folders only" : "All Files (*)", directory ? "" : "an existing file"}));
    QCOMPARE(answer, chosen ? target : QString());
}

QTEST_MAIN(TestDialogPrompt)
#include "tst_DialogPrompt.moc"
