/*
 * Checks the settings through their one shared instance: the values read from an empty store, the
 * folders derived from TopDir, the keys the setters write and the limits put on stored numbers.
 * Since the instance outlives each test function, init empties it first, and no test depends on
 * what another stored. The last part checks how the help viewer is started and opens the generated
 * help collection with the same arguments the launcher passes.
 */
#include "project/PXSettings.h"

#include <QSignalSpy>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

// Runs with a fresh HOME, so the store starts empty.
class TestPXSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsOfAnEmptyStore();
    void folderDefaultsFollowTopDir_data();
    void folderDefaultsFollowTopDir();
    void setFontStoresBothKeysThenSignals();
    void settersWriteTheirKeys();
    void nonNumericValuesReadAsZero();
    void aTabIsAtMostThirtyTwoWide();
    void generatorPathIsConstant();
    void launchAssistantStartsItDetachedWithItsArguments();
    void assistantArgumentsKeepAFolderWithBlanksWhole();
    void theManualHoldsItsStartPageAndKeywords();
};

// Qt Test calls this before each test function and each data row, so values such as TopDir never
// leak into the next one.
void TestPXSettings::init()
{
    PXSettings::instance()->clear();
}

void TestPXSettings::defaultsOfAnEmptyStore()
{
    PXSettings *settings = PXSettings::instance();
    QCOMPARE(settings, PXSettings::instance());
    QCOMPARE(settings->organizationName(), QString("Morvane"));
    QCOMPARE(settings->applicationName(), QString("Korvel-1.6.9.0"));
    QCOMPARE(settings->make(), QString("make"));
    QCOMPARE(settings->font().family(), QString("Courier New"));
    QCOMPARE(settings->font().pointSize(), 12);
    QCOMPARE(settings->tabSpacer(), 4);
    QCOMPARE(settings->buildDontAsk(), 0);
    QCOMPARE(settings->showError(), false);
    QCOMPARE(settings->startupAction(), 1);
    QCOMPARE(settings->defaultProjectDir(), QString("projects"));
    QCOMPARE(settings->lastProjectDirectory(), QString("projects"));
    QCOMPARE(settings->lastSaveAsDirectory(), QString("projects"));
    QCOMPARE(settings->lastRtosDir(), QString("targets"));
    // Reading a default must not store it: after all the getters above the store still holds no
    // key.
    QVERIFY(settings->allKeys().isEmpty());
}

void TestPXSettings::folderDefaultsFollowTopDir_data()
{
    QTest::addColumn<QString>("topDir");
    QTest::addColumn<QString>("projects");
    QTest::addColumn<QString>("targets");
    QTest::newRow("with slash") << "/opt/rtos/" << "/opt/rtos/projects" << "/opt/rtos/targets";
    // The folder name is appended to TopDir as it stands, with no separator added, so "/opt/rtos"
    // and "projects" become "/opt/rtosprojects". An unset TopDir leaves just "projects", as the
    // test of the empty store shows.
    QTest::newRow("without slash") << "/opt/rtos" << "/opt/rtosprojects" << "/opt/rtostargets";
}

void TestPXSettings::folderDefaultsFollowTopDir()
{
    QFETCH(QString, topDir);
    QFETCH(QString, projects);
    QFETCH(QString, targets);
    PXSettings *settings = PXSettings::instance();
    settings->setValue("TopDir", topDir);
    QCOMPARE(settings->defaultProjectDir(), projects);
    QCOMPARE(settings->lastProjectDirectory(), projects);
    QCOMPARE(settings->lastSaveAsDirectory(), projects);
    QCOMPARE(settings->lastRtosDir(), targets);
}

void TestPXSettings::setFontStoresBothKeysThenSignals()
{
    PXSettings *settings = PXSettings::instance();
    QStringList seen;
    QSignalSpy spy(settings, &PXSettings::fontChanged);
    // The slot reads the store while the signal is being delivered. If setFont signalled before
    // writing either key, the old value would land in the list. FontName holds name and size
    // together, "Mono 10".
    connect(settings, &PXSettings::fontChanged, [&] {
        seen << settings->value("FontName").toString() << QString::number(settings->font().pointSize());
    });
    settings->setFont(QFont("Mono", 10));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seen, (QStringList{"Mono 10", "10"}));
}

void TestPXSettings::settersWriteTheirKeys()
{
    PXSettings *settings = PXSettings::instance();
    settings->setMake("/usr/bin/gmake");
    settings->setTabSpacer(8);
    settings->setBuildDontAsk(2);
    settings->setShowError(true);
    settings->setStartupAction(2);
    settings->setLastRtosDir("/opt/rtos");
    // Make and lastRtosDir are read by their raw keys, which pins the key names that existing
    // stores depend on.
    QCOMPARE(settings->value("Make").toString(), QString("/usr/bin/gmake"));
    QCOMPARE(settings->tabSpacer(), 8);
    QCOMPARE(settings->buildDontAsk(), 2);
    QCOMPARE(settings->showError(), true);
    QCOMPARE(settings->startupAction(), 2);
    QCOMPARE(settings->value("lastRtosDir").toString(), QString("/opt/rtos"));
}

void TestPXSettings::nonNumericValuesReadAsZero()
{
    PXSettings *settings = PXSettings::instance();
    settings->setValue("TabSpacer", "wide");
    // Unlike the tab width, this number has no lower limit of one, so text that is no number stays
    // 0.
    settings->setValue("BuildDontAsk", "never");
    // A tab is never narrower than one character.
    QCOMPARE(settings->tabSpacer(), 1);
    QCOMPARE(settings->buildDontAsk(), 0);
    // The limit is applied on reading as well as to bad text: a stored 0 or -3 also comes back as
    // 1.
    for (int stored : {0, -3}) {
        settings->setTabSpacer(stored);
        QCOMPARE(settings->tabSpacer(), 1);
    }
}

void TestPXSettings::aTabIsAtMostThirtyTwoWide()
{
    PXSettings *settings = PXSettings::instance();
    // The values are the limit itself, the first one above it and one close to the largest int;
    // each reads as 32.
    for (const int stored : {32, 33, 2000000000}) {
        settings->setTabSpacer(stored);
        QCOMPARE(settings->tabSpacer(), 32);
    }
}

void TestPXSettings::launchAssistantStartsItDetachedWithItsArguments()
{
    QString program;
    QStringList arguments;
    // Replaces the real process start, so no viewer opens and the call can be recorded. The false
    // reports a failed start to the caller.
    PXSettings::setDetachedStarter([&](const QString &name, const QStringList &list) {
        program = name;
        arguments = list;
        return false;
    });
    PXSettings::instance()->launchAssistant();
    // The starter holds references to the local variables above and must be taken out before they
    // go out of scope.
    PXSettings::setDetachedStarter(nullptr);
    QCOMPARE(program, QString("assistant"));
    QCOMPARE(arguments, QStringList({"-collectionFile", QCoreApplication::applicationDirPath() + "/../share/doc/Korvel.qhc",
                                      "-showUrl", "qthelp://morvane.korvel/korvel/index.html"}));
}

void TestPXSettings::assistantArgumentsKeepAFolderWithBlanksWhole()
{
    // Entry 1 is the collection file. The arguments stay a list and are not joined into one
    // command line, so the blank in "my tools" does not split the path.
    QCOMPARE(PXSettings::assistantArguments("/opt/my tools/bin").at(1),
             QString("/opt/my tools/bin/../share/doc/Korvel.qhc"));
}

void TestPXSettings::generatorPathIsConstant()
{
    // A different TopDir shows that the generator's path does not follow it.
    PXSettings::instance()->setValue("TopDir", "/elsewhere/");
    QCOMPARE(PXSettings::generatorPath(), QString("/bin/Loomwright-posix32"));
}

void TestPXSettings::theManualHoldsItsStartPageAndKeywords()
{
    // The collection the build generates, where the launcher names it.
    const QStringList arguments = PXSettings::assistantArguments(qEnvironmentVariable("TOOLCHAIN_BIN_DIR"));
    QVERIFY(QFileInfo::exists(arguments.at(1)));
    QTemporaryDir copy;
    const QString collection = copy.filePath("Korvel.qhc");
    QVERIFY(QFile::copy(arguments.at(1), collection));
    // A collection file refers to its .qch file for the pages, so both are copied side by side.
    // The engine then works on the copy and leaves the built files alone.
    QVERIFY(QFile::copy(QFileInfo(arguments.at(1)).path() + "/Korvel.qch", copy.filePath("Korvel.qch")));
    QHelpEngineCore engine(collection);
    QVERIFY(engine.setupData());
    // Entry 3 is the address given to the viewer as start page, so a wrong one in the launcher
    // fails here too.
    QVERIFY(engine.fileData(QUrl(arguments.at(3))).contains("<h1>Korvel</h1>"));
    for (const char *keyword : {"new file", "build", "Properties dock", "context help"})
        QVERIFY2(!engine.documentsForKeyword(QLatin1String(keyword)).isEmpty(), keyword);
}

// QFont needs a GUI application object, so the variant without one would not do here.
QTEST_MAIN(TestPXSettings)
#include "tst_PXSettings.moc"
