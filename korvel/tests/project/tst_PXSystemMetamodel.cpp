/*
 * Writes small installation trees, loads each into a fresh PXSystemMetamodel and checks the result
 * of load, the records it keeps and the messages it reports. The files in share/metamodel are read
 * first, as one sorted sequence, and an error there ends the load with false; platform files come
 * from the metamodel folder of each top folder, and a bad one is merely dropped. Expected messages
 * are announced before load runs, because Qt Test fails a test whose announced message does not
 * arrive. FakeSystem supplies the rtosDir from which picture paths are built.
 */
#include "InstallationBuilder.h"
#include "ModelTestSupport.h"
#include "project/PXMetaComponent.h"
#include "project/PXMetaDevice.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXMetaInteractions.h"
#include "project/PXMetaLinkPort.h"
#include "project/PXMetaTemplate.h"
#include "project/PXPlatform.h"
#include "project/PXSystemMetamodel.h"

#include <QRegularExpression>
#include <QtTest>

using Message = QPair<QtMsgType, QString>;
using MessageList = QList<Message>;
// Test data columns store their values by meta type, so the list has to be declared as one. The
// alias also keeps the comma of the pair type out of the macro's argument.
Q_DECLARE_METATYPE(MessageList)

class TestPXSystemMetamodel : public QObject
{
    Q_OBJECT

private slots:
    void missingFoldersLoadEmpty();
    void metamodelFilesShareOneSortedSequence();
    void versions_data();
    void versions();
    void failures_data();
    void failures();
    void unparsableFileIsReported();
    void badSecondFileStopsTheLoad();
    void interactionsAreKeptInReadingOrder();
    void templateDefaults();
    void laterEntityOfTheSameNameWins();
    void platformsComeFromEveryFolder();
    void badPlatformIsDroppedAndTheLoadGoesOn();
    void replacedDefinitionsLeaveNoRecordBehind();
    void picturePaths();
    void sampleInstallationLoads();
};

// Having nothing to read is no error. Neither a folder that does not exist nor one without any
// metamodel folder makes load fail; both leave the containers empty.
void TestPXSystemMetamodel::missingFoldersLoadEmpty()
{
    FakeSystem system;
    PXSystemMetamodel missing(&system);
    QVERIFY(missing.load("/nonexistent/rtos"));
    QVERIFY(missing.metaEntities.isEmpty());
    InstallationBuilder installation;
    installation.write("posix32/readme.txt", "no meta-model here");
    PXSystemMetamodel empty(&system);
    QVERIFY(empty.load(installation.path()));
    QVERIFY(empty.platforms.isEmpty());
    QVERIFY(empty.entityTypes.isEmpty());
}

// Both extensions are sorted together by file name without regard to case: alpha, Beta, EPSILON,
// gamma. A case-sensitive order would put Beta and EPSILON before alpha, and a pass per extension
// would separate the two kinds.
void TestPXSystemMetamodel::metamodelFilesShareOneSortedSequence()
{
    InstallationBuilder installation;
    installation.writeMetamodel("gamma.metamodel", InstallationBuilder::entity("third"));
    installation.writeMetamodel("Beta.entity", InstallationBuilder::entity("second"));
    installation.writeMetamodel("alpha.metamodel", InstallationBuilder::entity("first"));
    // Files with other extensions are not opened as metamodel files; the broken text would make
    // the load fail if this one were.
    installation.writeMetamodel("delta.txt", "<broken");
    // The extension is matched without regard to case as well.
    installation.writeMetamodel("EPSILON.ENTITY", InstallationBuilder::entity("fourth"));
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    QCOMPARE(metamodel.entityTypes, (QStringList{"first", "second", "fourth", "third"}));
}

void TestPXSystemMetamodel::versions_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("absent") << "<metamodel>" << false;
    QTest::newRow("1.3") << "<metamodel version='1.3'>" << false;
    QTest::newRow("1.4") << "<metamodel version='1.4'>" << true;
    QTest::newRow("1.6") << "<metamodel version='1.6'>" << true;
    // The version is not read as a dotted number: 1.6 is accepted, 1.6.0 is not. A missing version
    // is refused like one that is too old.
    QTest::newRow("1.6.0") << "<metamodel version='1.6.0'>" << false;
}

void TestPXSystemMetamodel::versions()
{
    QFETCH(QString, root);
    QFETCH(bool, accepted);
    InstallationBuilder installation;
    // The file is written whole, because the row supplies its own root element with or without a
    // version.
    installation.write("share/metamodel/a.metamodel", root + InstallationBuilder::entity("task") + "</metamodel>");
    if (!accepted)
        QTest::ignoreMessage(QtCriticalMsg, "metamodel file is for different version of Korvel.");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QCOMPARE(metamodel.load(installation.path()), accepted);
    // A refused file must not leave its entity behind.
    QCOMPARE(metamodel.metaEntities.contains("task"), accepted);
}

// Each row is one bad file with the messages it must cause. The %1 in a message stands for the
// installation's folder, which is not known while the rows are built; failures() fills it in.
void TestPXSystemMetamodel::failures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content");
    QTest::addColumn<MessageList>("messages");
    const QString file = "share/metamodel/bad.metamodel";
    QTest::newRow("wrong root") << file << "<platform version='1.6'/>"
        << MessageList{{QtCriticalMsg, "The file %1/" + file + " is not an metamodel file."}};
    QTest::newRow("unknown tag") << file << "<metamodel version='1.6'><widget/></metamodel>"
        << MessageList{{QtCriticalMsg, "Unknown tag widget in application metamodel"}};
    QTest::newRow("interaction without object") << file
        << "<metamodel version='1.6'>\n<interaction name='i' subject='task'/></metamodel>"
        << MessageList{{QtCriticalMsg, "Missing mandatory fields in interaction\n"},
                       {QtCriticalMsg, "Incorrect interaction in Line 2 of file %1/" + file}};
    QTest::newRow("interaction without task or routine") << file
        << "<metamodel version='1.6'>\n\n<interaction name='i' subject='hub' object='fifo'/></metamodel>"
        << MessageList{{QtCriticalMsg, "Incorrect interaction in Line 3 of file %1/" + file}};
    QTest::newRow("template without type") << file
        << "<metamodel version='1.6'><template name='t'>x</template></metamodel>"
        << MessageList{{QtCriticalMsg, "Missing mandatory fields in template\n"}};
    // The message is a warning and not a critical one, yet load still returns false, as for the
    // other rows. The same holds for the component below.
    QTest::newRow("entity without name attribute") << file
        << "<metamodel version='1.6'><entity name='task'><attribute name='priority'/></entity></metamodel>"
        << MessageList{{QtWarningMsg, "Entity task doesn`t contain Name attribute"}};
    QTest::newRow("component with a function") << file
        << "<metamodel version='1.6'><component name='c'><function name='f'/></component></metamodel>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute function"}};
}

void TestPXSystemMetamodel::failures()
{
    QFETCH(QString, fileName);
    QFETCH(QString, content);
    QFETCH(MessageList, messages);
    InstallationBuilder installation;
    installation.write(fileName, content);
    // The messages must be announced before load, since Qt Test matches them as they arrive.
    for (const Message &message : messages)
        QTest::ignoreMessage(message.first, qUtf8Printable(message.second.arg(installation.path())));
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(!metamodel.load(installation.path()));
}

void TestPXSystemMetamodel::unparsableFileIsReported()
{
    InstallationBuilder installation;
    installation.write("share/metamodel/a.entity", "<metamodel version='1.6'>\n<entity name='x'>\n</metamodel>");
    // The path is escaped because it may hold characters with a meaning in a pattern. Column and
    // error text are left open, as they belong to the XML parser and not to the metamodel.
    const QString pattern = "^Parse error file: " + QRegularExpression::escape(installation.path() + "/share/metamodel/a.entity")
        + " at line 3, column \\d+:\n.+";
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(pattern));
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(!metamodel.load(installation.path()));
}

// Loading stops at the first bad file and takes nothing back: the entity of a.metamodel stays,
// while c.metamodel and the platforms are not reached. A caller that gets false therefore holds a
// partly filled metamodel.
void TestPXSystemMetamodel::badSecondFileStopsTheLoad()
{
    InstallationBuilder installation;
    installation.writeMetamodel("a.metamodel", InstallationBuilder::entity("first"));
    installation.writeMetamodel("b.metamodel", "<unknown/>");
    installation.writeMetamodel("c.metamodel", InstallationBuilder::entity("third"));
    // This platform is valid, so its absence at the end shows that the load stopped before the
    // platforms.
    installation.write("posix32/metamodel/posix32.platform", InstallationBuilder::platform("posix32"));
    QTest::ignoreMessage(QtCriticalMsg, "Unknown tag unknown in application metamodel");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(!metamodel.load(installation.path()));
    QCOMPARE(metamodel.entityTypes, QStringList{"first"});
    QVERIFY(metamodel.metaEntities.contains("first"));
    QVERIFY(!metamodel.metaEntities.contains("third"));
    QVERIFY(metamodel.platforms.isEmpty());
}

// Interactions of the same name are collected in one list under that name, in the order in which
// they were read. For each, either the subject or the object may be the task or the
// InterruptServiceRoutine.
void TestPXSystemMetamodel::interactionsAreKeptInReadingOrder()
{
    InstallationBuilder installation;
    installation.writeMetamodel("a.metamodel",
        "<interaction name='send' subject='task' object='hub' service='put'/>"
        "<interaction name='send' subject='timer' object='InterruptServiceRoutine' service='get'/>"
        "<interaction name='other' subject='InterruptServiceRoutine' object='x'/>");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    const QList<PXMetaInteraction *> sends = metamodel.interactions.value("send");
    QCOMPARE(sends.size(), 2);
    QCOMPARE(sends.at(0)->subject, QString("task"));
    // The flag is false just for the service "get"; "put" sets it, and so does a missing service,
    // as "other" shows below.
    QVERIFY(sends.at(0)->serviceNotGet);
    QCOMPARE(sends.at(1)->subject, QString("timer"));
    QVERIFY(!sends.at(1)->serviceNotGet);
    // An interaction written directly in a metamodel file belongs to no language binding and so
    // has no owner.
    QVERIFY(!sends.at(1)->owner);
    QVERIFY(metamodel.interactions.value("other").first()->serviceNotGet);
    // A null interaction is refused with false and not added.
    QVERIFY(!metamodel.addInteraction(nullptr));
}

void TestPXSystemMetamodel::templateDefaults()
{
    InstallationBuilder installation;
    installation.writeMetamodel("a.metamodel",
        "<template name='plain' type='source'>int x;</template>"
        "<template name='ada' type='source' extension='adb' language='Ada'>null;</template>");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    // A template without a language gets "c", but a missing extension stays empty and is not
    // derived from that language.
    const PXMetaTemplate *plain = metamodel.templates.value("plain");
    QVERIFY(plain);
    QCOMPARE(plain->language, QString("c"));
    QCOMPARE(plain->extension, QString());
    QCOMPARE(plain->text, QString("int x;"));
    QCOMPARE(metamodel.templates.value("ada")->language, QString("Ada"));
    QCOMPARE(metamodel.templates.value("ada")->extension, QString("adb"));
}

void TestPXSystemMetamodel::laterEntityOfTheSameNameWins()
{
    InstallationBuilder installation;
    installation.writeMetamodel("a.metamodel",
        "<entity name='task' help='first'><attribute name='name'/></entity>"
        "<metaEntity type='hub' name='task' version='2'><attributes><attribute name='name'/></attributes></metaEntity>");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    // The list records types and the map is keyed by name. The second definition has the type hub
    // and the name task, so it adds a type but replaces the map's entry, and the type of the
    // replaced one stays listed.
    QCOMPARE(metamodel.entityTypes, (QStringList{"task", "hub"}));
    QCOMPARE(metamodel.metaEntities.size(), 1);
    QVERIFY(metamodel.metaEntities.value("task")->isMetaEntity());
    QCOMPARE(metamodel.metaEntities.value("task")->version(), QString("2"));
}

void TestPXSystemMetamodel::platformsComeFromEveryFolder()
{
    InstallationBuilder installation;
    installation.write("share/metamodel/shared.platform", InstallationBuilder::platform("shared"));
    installation.write("posix32/metamodel/posix32.platform", InstallationBuilder::platform("posix32"));
    // Entity files count in share/metamodel alone; beside a platform they are passed over without
    // an error.
    installation.write("posix32/metamodel/extra.entity",
                       "<metamodel version='1.6'>" + InstallationBuilder::entity("ignored") + "</metamodel>");
    // A platform file must lie in a folder named metamodel, so this one is not found.
    installation.write("posix32/other/elsewhere.platform", InstallationBuilder::platform("elsewhere"));
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    // Comparing as sets keeps the check free of the order in which the container gives its keys.
    QCOMPARE(QSet<QString>(metamodel.platforms.keyBegin(), metamodel.platforms.keyEnd()),
             (QSet<QString>{"shared", "posix32"}));
    QVERIFY(metamodel.metaEntities.isEmpty());
}

void TestPXSystemMetamodel::badPlatformIsDroppedAndTheLoadGoesOn()
{
    InstallationBuilder installation;
    // This platform has no name. It is reported with the message about the version and left out,
    // but unlike a bad metamodel file it neither makes load return false nor keeps the platform in
    // the other folder from loading.
    installation.write("a/metamodel/bad.platform", "<platform version='1.6'/>");
    installation.write("b/metamodel/good.platform", InstallationBuilder::platform("good"));
    QTest::ignoreMessage(QtCriticalMsg, "platform file is for different version of Korvel.");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    QCOMPARE(metamodel.platforms.keys(), QStringList{"good"});
}

void TestPXSystemMetamodel::replacedDefinitionsLeaveNoRecordBehind()
{
    // Each use of this text defines the language C twice, with the file extensions %1 and %2 as
    // marks that tell the definitions apart.
    const QString binding =
        "<language_bindings>"
        "<language_templates displayText='C' language='C'>"
        "<interactions fileExtension='%1' statementClosure=');' interactionTemplate='${Interaction}('>"
        "<interaction name='send' subject='task'/></interactions></language_templates>"
        "<language_templates displayText='C again' language='C'>"
        "<interactions fileExtension='%2' statementClosure=');' interactionTemplate='${Interaction}('>"
        "<interaction name='send' subject='task'/></interactions></language_templates>"
        "</language_bindings>";
    InstallationBuilder installation;
    // Four bindings are read, marked c, h, adb and ads. Within an entity the second block for C
    // replaces the first, and the second task replaces the first task, so just ads remains.
    installation.writeMetamodel("a.metamodel",
        "<entity name='task'><attribute name='name'/>" + binding.arg("c", "h") + "</entity>"
        "<entity name='task'><attribute name='name'/>" + binding.arg("adb", "ads") + "</entity>"
        "<interaction name='send' subject='task' object='hub'/>");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));
    const QList<PXMetaInteraction *> sends = metamodel.interactions.value("send");
    // One record comes from the surviving binding and one from the metamodel file. If replaced
    // bindings left theirs in the list, there would be five.
    QCOMPARE(sends.size(), 2);
    QVERIFY(sends.at(0)->owner);
    QCOMPARE(sends.at(0)->owner->fileExtension(), QString("ads"));
    // The binding names no object, yet its record has one: task, here both its subject and the
    // entity it stands in.
    QCOMPARE(sends.at(0)->object, QString("task"));
    QVERIFY(!sends.at(1)->owner);
}

void TestPXSystemMetamodel::picturePaths()
{
    InstallationBuilder installation;
    installation.write("a/metamodel/plain.platform", InstallationBuilder::platform("plain"));
    // A platform with a csp is looked up as name and csp joined by a slash, here "board/arm"; one
    // without is looked up by its name alone.
    installation.write("a/metamodel/drawn.platform",
        "<platform version='1.4' name='board' csp='arm' svgPath='board.svg' iconPath='board.png'>"
        "<attribute name='name' type='string'/></platform>");
    installation.write("a/metamodel/plain.nodegroup",
        "<metaNodeGroup metaModelId='plainGroup'><attribute name='name' type='string'/></metaNodeGroup>");
    installation.write("a/metamodel/drawn.nodegroup",
        "<metaNodeGroup metaModelId='drawnGroup' iconPath='group.png'>"
        "<attribute name='name' type='string'/></metaNodeGroup>");
    installation.writeMetamodel("a.entity",
        "<entity name='task' svgFileName='task.svg' iconPath='task.png'><attribute name='name'/></entity>");
    FakeSystem system;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(installation.path()));

    // The paths are built when asked for, from the rtosDir of that moment. It can therefore be set
    // after the load and changed again further down.
    system.rtosDir = "/opt/rtos";
    // Without a picture of its own a platform gets the default drawing from the installation, but
    // its default icon comes from the program's resources and does not depend on rtosDir.
    QCOMPARE(metamodel.nodeSvgPath("plain"), QString("/opt/rtos/share/svg/Default.svg"));
    QCOMPARE(metamodel.nodeIconPath("plain"), QString(":/icons/node.png"));
    QCOMPARE(metamodel.nodeSvgPath("board/arm"), QString("/opt/rtos/share/svg/board.svg"));
    QCOMPARE(metamodel.nodeIconPath("board/arm"), QString("/opt/rtos/share/icon/board.png"));
    // An unknown name gives an empty path and not the default icon, so a caller can tell the two
    // cases apart. Node groups and entities do the same.
    QCOMPARE(metamodel.nodeIconPath("absent"), QString());
    QCOMPARE(metamodel.nodeGroupIconPath("plainGroup"), QString(":/icons/node.png"));
    QCOMPARE(metamodel.nodeGroupIconPath("drawnGroup"), QString("/opt/rtos/share/icon/group.png"));
    QCOMPARE(metamodel.nodeGroupIconPath("absent"), QString());
    QCOMPARE(metamodel.entitySvgPath("task"), QString("/opt/rtos/share/svg/task.svg"));
    // A relative rtosDir is put behind the folder /projects/demo. The ".." stays in the result,
    // since the path is joined and not simplified.
    system.rtosDir = "../rtos";
    QCOMPARE(metamodel.entityIconPath("task"), QString("/projects/demo/../rtos/share/icon/task.png"));
    QCOMPARE(metamodel.entityIconPath("absent"), QString());
}

void TestPXSystemMetamodel::sampleInstallationLoads()
{
    FakeSystem system;
    // load takes the folder as its argument, but the picture paths checked at the end come from
    // the system's rtosDir, so both must name the same installation.
    system.rtosDir = SAMPLE_RTOS_DIR;
    PXSystemMetamodel metamodel(&system);
    QVERIFY(metamodel.load(SAMPLE_RTOS_DIR));

    QVERIFY(metamodel.platforms.contains("posix32"));
    QVERIFY(metamodel.platforms.contains("cortexm3"));
    for (const QString &type : QStringList{"task", "InterruptServiceRoutine", "Port", "Fifo", "TraceBuffer"})
        QVERIFY2(metamodel.metaEntities.contains(type), qPrintable(type));
    QVERIFY(metamodel.entityTypes.contains("hub"));
    // Components share the map with entities, and the cast tells them apart.
    QVERIFY(dynamic_cast<PXMetaComponent *>(metamodel.metaEntities.value("TraceBuffer")));
    QVERIFY(!metamodel.interactions.value("L1_PutPacket").isEmpty());
    QVERIFY(metamodel.templates.contains("C source"));

    const PXPlatform *posix = metamodel.platforms.value("posix32");
    QVERIFY(posix->metaDevices.contains("TCP"));
    QVERIFY(posix->metaDevices.contains("UART"));
    // The port's type must match the key of a device exactly, including case: the port is "tcp",
    // the device it refers to "TCP".
    QCOMPARE(posix->metaLinkPorts.value("tcp")->deviceType(), QString("TCP"));
    QCOMPARE(metamodel.platforms.value("cortexm3")->groupedAttributeNames, QStringList{"clockFrequency"});

    // These lookups return a path without showing that a file is there, so the sample's pictures
    // are checked on disk.
    QVERIFY(QFile::exists(metamodel.nodeSvgPath("posix32")));
    QVERIFY(QFile::exists(metamodel.nodeIconPath("cortexm3")));
    // An entity added to the sample without a drawing or an icon fails here, with its name in the
    // message.
    for (const QString &type : metamodel.metaEntities.keys()) {
        QVERIFY2(QFile::exists(metamodel.entitySvgPath(type)), qPrintable(type));
        QVERIFY2(QFile::exists(metamodel.entityIconPath(type)), qPrintable(type));
    }
}

// The tests handle picture paths as text and draw nothing, so an application object without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestPXSystemMetamodel)
#include "tst_PXSystemMetamodel.moc"
