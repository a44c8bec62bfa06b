/*
 * Tests the wizard that asks for the name of a new memory group: which names let it finish, which
 * characters can be typed, and what a caller gets back. Each test opens a system holding one task
 * and one memory group and builds its own wizard on it, or runs one through DialogPrompt with a
 * handler registered beforehand. The wizard only returns a name; adding the group is left to the
 * caller.
 */
#include "EditorTestSupport.h"
#include "dialog/NewGroupWizard.h"
#include "project/PXSystem.h"
#include "dialog/DialogPrompt.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

namespace {

const QByteArray grouped = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
    </node>
    <memoryGroups><memoryGroup name="Fast"/></memoryGroups>
</system>
)";

} // namespace

class TestNewGroupWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void page();
    void finishNeedsAnUnusedName_data();
    void finishNeedsAnUnusedName();
    void onlyNameCharactersCanBeTyped();
    void promptRunsTheWizard();
    void cancelledPromptGivesNoName();

private:
    std::unique_ptr<EditorFixture> m_fixture;
    // Owned by the fixture, so it must not be used after cleanup.
    PXSystem *m_system = nullptr;
};

void TestNewGroupWizard::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(grouped));
    m_system = m_fixture->system;
}

void TestNewGroupWizard::cleanup()
{
    // None of these tests expects a message, so a recorded one is a failure.
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_fixture.reset();
}

void TestNewGroupWizard::page()
{
    NewGroupWizard wizard(m_system, nullptr);
    QCOMPARE(wizard.windowTitle(), QString("Create a new Memory Group"));
    QCOMPARE(wizard.pageIds().size(), 1);
    QWizardPage *page = wizard.page(wizard.pageIds().first());
    QVERIFY(page->title().isEmpty());
    QVERIFY(page->findChild<QLineEdit *>()->validator());
}

void TestNewGroupWizard::finishNeedsAnUnusedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("complete");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("memory group") << "Fast" << false;
    // Entities and memory groups share one set of names, so a task's name is refused for a group.
    QTest::newRow("entity") << "Dispatcher" << false;
    // The values that show an entity in no group.
    QTest::newRow("no group of a task") << "Isolated" << false;
    QTest::newRow("no group of another entity") << "Shared" << false;
    // Names differ by letter case, so this does not clash with the task Dispatcher.
    QTest::newRow("other letter case") << "dispatcher" << true;
    QTest::newRow("new") << "Slow_2" << true;
}

void TestNewGroupWizard::finishNeedsAnUnusedName()
{
    QFETCH(QString, name);
    QFETCH(bool, complete);
    NewGroupWizard wizard(m_system, nullptr);
    // Showing the wizard starts its page, and the Finish button follows the page from then on.
    wizard.show();
    auto *page = wizard.findChild<NewGroupPage *>();
    page->findChild<QLineEdit *>()->setText(name);
    QCOMPARE(page->isComplete(), complete);
    QCOMPARE(wizard.button(QWizard::FinishButton)->isEnabled(), complete);
    // The name is returned as it stands in the field, even when the page refuses it.
    QCOMPARE(wizard.groupName(), name);
}

void TestNewGroupWizard::onlyNameCharactersCanBeTyped()
{
    NewGroupWizard wizard(m_system, nullptr);
    auto *lineEdit = wizard.findChild<QLineEdit *>();
    // The space, hyphen and colon are dropped; letters, digits and the underscore stay.
    QTest::keyClicks(lineEdit, "Ram 1-b:_x");
    QCOMPARE(wizard.groupName(), QString("Ram1b_x"));
}

void TestNewGroupWizard::promptRunsTheWizard()
{
    DialogPrompt prompt;
    // Registered first, because newMemoryGroup blocks until the wizard closes.
    driveNextModal<QWizard>([](QWizard *wizard) {
        QTest::keyClicks(wizard->findChild<QLineEdit *>(), "Slow");
        wizard->button(QWizard::FinishButton)->click();
    });
    QCOMPARE(prompt.newMemoryGroup(m_system, nullptr), QString("Slow"));
    // Finishing has not added the group to the system.
    QVERIFY(!m_system->memoryGroup("Slow"));
}

void TestNewGroupWizard::cancelledPromptGivesNoName()
{
    DialogPrompt prompt;
    driveNextModal<QWizard>([](QWizard *wizard) {
        QTest::keyClicks(wizard->findChild<QLineEdit *>(), "Slow");
        wizard->button(QWizard::CancelButton)->click();
    });
    // The typed name is discarded, and an empty string tells the caller that the wizard was
    // cancelled.
    QCOMPARE(prompt.newMemoryGroup(m_system, nullptr), QString());
    // The prompt of a program without windows answers as if cancelled.
    PXLogPrompt log;
    QCOMPARE(log.newMemoryGroup(m_system, nullptr), QString());
    QVERIFY(!log.newEntryPoint(m_system, nullptr, nullptr));
}

QTEST_MAIN(TestNewGroupWizard)
#include "tst_NewGroupWizard.moc"
