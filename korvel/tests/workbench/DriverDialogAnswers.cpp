/*
 * Turns a dialog met in a random run into one user action, or declines it by returning false.
 * answer() sorts dialogs from the special kinds to the general, and outside closing a handler
 * first draws from the shared driver whether to act at all. The handlers write their note before
 * the last click, key or call, because that step can close the dialog they describe. m_closing
 * switches the whole object to one narrow job, getting message boxes out of the way.
 */
#include "DriverDialogAnswers.h"

#include "dialog/NewFileWizard.h"
#include "dialog/ProjectLocationPage.h"
#include "dialog/ProjectWizards.h"
#include "windowdriver/DialogDismisser.h"
#include "windowdriver/RandomActionDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

DriverDialogAnswers::DriverDialogAnswers(RandomActionDriver &driver, Places places)
    : m_driver(driver), m_places(std::move(places))
{
}

bool DriverDialogAnswers::answer(QWidget *dialog)
{
    // Tested before the kinds of dialog, so that no wizard or menu starts new work while the main
    // window closes.
    if (m_closing)
        return answerWhileClosing(dialog);
    // With closeMainWindow set and an entry to run, 20% of the tries ask the main window to close,
    // half of the other 80% (40%) run an entry, and the remaining 40% decline. After a close
    // request the menu is not touched again, as it may be gone.
    if (qobject_cast<QMenu *>(dialog))
        return closeMainWindowUnder(dialog) || chooseMenuEntry(dialog);
    if (qobject_cast<QFileDialog *>(dialog))
        return chooseInFileDialog(dialog);
    if (qobject_cast<NewFileWizard *>(dialog))
        return fillNewFileWizard(dialog);
    // A project wizard that is not filled in falls through to useAControl(), so about 0.65 * 0.25
    // = 16% of the tries go on to its controls. A declined file dialog or new file wizard does not
    // get that second chance.
    if ((qobject_cast<SaveProjectAsWizard *>(dialog) || qobject_cast<NewProjectWizard *>(dialog))
        && fillProjectWizard(dialog))
        return true;
    return useAControl(dialog);
}

bool DriverDialogAnswers::useAControl(QWidget *dialog)
{
    // Message boxes are turned away before the draw, so they use up none of the driver's chances.
    if (qobject_cast<QMessageBox *>(dialog) || !m_driver.chance(0.25))
        return false;
    // A button of the dialog's own (Browse, +), not one that ends it, or a field typed into.
    QList<QWidget *> controls;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // The visibility test also leaves out controls on wizard pages that are not showing.
        if (button->isVisible() && button->isEnabled() && !qobject_cast<QDialogButtonBox *>(button->parentWidget())
            && !qobject_cast<QWizard *>(button->parentWidget()))
            controls << button;
    }
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
        if (field->isVisible() && field->isEnabled())
            controls << field;
    }
    if (controls.isEmpty())
        return false;
    QWidget *control = controls.at(m_driver.draw(controls.size()));
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": pressed \"%1\"").arg(button->text()));
        button->click();
    } else {
        m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": typed into a field"));
        // Focus by mouse does not select the field's text as focus by Tab would, so the keys add
        // to what stands there instead of replacing it.
        control->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(control, QStringLiteral("x1"));
    }
    return true;
}

bool DriverDialogAnswers::answerWhileClosing(QWidget *dialog)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return false;
    // The order matters: a box with Yes, No and Cancel gets No, one with Ok and Cancel gets Ok,
    // and one with only Cancel is declined.
    QAbstractButton *goOn = box->button(QMessageBox::No);
    if (!goOn)
        goOn = box->button(QMessageBox::Ok);
    if (!goOn)
        goOn = box->button(QMessageBox::Yes);
    if (!goOn)
        return false;
    m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": \"%1\" to close").arg(goOn->text()));
    goOn->click();
    return true;
}

QString DriverDialogAnswers::freshName(const char *stem)
{
    // One counter serves all stems, so a run may make made1, copy2, added3, and no name comes
    // twice from the same object.
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(++m_names);
}

bool DriverDialogAnswers::fillProjectWizard(QWidget *dialog)
{
    if (!m_driver.chance(0.35))
        return false;
    // The static casts here rest on answer() having tested the type; a dialog that is no
    // NewProjectWizard must be a SaveProjectAsWizard.
    auto *wizard = static_cast<QWizard *>(dialog);
    auto *newProject = qobject_cast<NewProjectWizard *>(dialog);
    ProjectLocationPage *page = newProject ? newProject->locationPage()
                                           : static_cast<SaveProjectAsWizard *>(dialog)->locationPage();
    const QString name = freshName(newProject ? "made" : "copy");
    QTest::keyClicks(page->nameField(), name);
    // The field pointer can be null, and the installation is then left alone.
    if (page->rtosDirField())
        page->rtosDirField()->setText(m_places.rtosDir);
    // projectPath() is read after the typing, so that the note shows the path with the new name in
    // it.
    m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": finished with %1").arg(page->projectPath()));
    wizard->button(QWizard::FinishButton)->click();
    return true;
}

bool DriverDialogAnswers::fillNewFileWizard(QWidget *dialog)
{
    if (!m_driver.chance(0.4))
        return false;
    auto *wizard = static_cast<QWizard *>(dialog);
    const QList<QLineEdit *> fields = wizard->currentPage()->findChildren<QLineEdit *>();
    if (fields.isEmpty())
        return false;
    const QString name = freshName("added");
    QTest::keyClicks(fields.first(), name);
    m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": finished with %1").arg(fields.first()->text()));
    wizard->button(QWizard::FinishButton)->click();
    return true;
}

bool DriverDialogAnswers::chooseInFileDialog(QWidget *dialog)
{
    if (!m_driver.chance(0.6))
        return false;
    auto *files = static_cast<QFileDialog *>(dialog);
    // projectFile is called at this moment, so the answer can differ from one dialog to the next.
    const QString chosen = files->fileMode() == QFileDialog::Directory ? m_places.copiesFolder : m_places.projectFile();
    m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": chose %1").arg(chosen));
    // accept() is virtual: called through QDialog below, it still runs QFileDialog's version,
    // which takes up the name selected here.
    files->selectFile(chosen);
    // As the dialog's own button does; QFileDialog keeps accept() to itself.
    static_cast<QDialog *>(files)->accept();
    return true;
}

bool DriverDialogAnswers::closeMainWindowUnder(QWidget *menu)
{
    // Without a closeMainWindow function nothing is drawn, and the menu goes straight to
    // chooseMenuEntry().
    if (!m_places.closeMainWindow || !m_driver.chance(0.2))
        return false;
    m_driver.note(DialogDismisser::describe(menu) + QStringLiteral(": Alt+F4 on the main window meanwhile"));
    m_places.closeMainWindow();
    // The menu, when it is still there, is left to the dismisser's next try.
    return true;
}

bool DriverDialogAnswers::chooseMenuEntry(QWidget *dialog)
{
    if (!m_driver.chance(0.5))
        return false;
    auto *menu = static_cast<QMenu *>(dialog);
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        // Entries with a submenu are left out, since Return on one opens the submenu and runs no
        // command.
        if (action->isEnabled() && action->isVisible() && !action->isSeparator() && !action->menu())
            entries << action;
    }
    if (entries.isEmpty())
        return false;
    QAction *chosen = entries.at(m_driver.draw(entries.size()));
    m_driver.note(DialogDismisser::describe(dialog) + QStringLiteral(": entry \"%1\"").arg(chosen->text()));
    // Return acts on the active entry, so it has to be set first; the menu then closes and
    // triggers it through its own key handling.
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}
