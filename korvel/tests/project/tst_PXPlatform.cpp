/*
 * Checks how PXPlatform reads a platform XML file: which versions and root elements it accepts,
 * how it forms its type key, and which attribute, device and link port tables it fills. Each test
 * passes short XML texts to load(), which writes a file, builds a fresh PXPlatform over the shared
 * metamodel and returns the result of loadMetamodel(). The tests then compare the tables of
 * m_platform or, for input that must fail, announce the expected log message before loading. Every
 * call of load() replaces m_platform, so nothing borrowed from it should be used after the next
 * call.
 */
#include "InstallationBuilder.h"
#include "ModelTestSupport.h"
#include "project/PXDomFile.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaDevice.h"
#include "project/PXMetaLinkPort.h"
#include "project/PXPlatform.h"
#include "project/PXSystemMetamodel.h"

#include <QRegularExpression>
#include <QtTest>

using Message = QPair<QtMsgType, QString>;
using MessageList = QList<Message>;
// The failures table has a column of this type, so QTest must find it in the meta-type system. The
// alias matters too: the comma in QPair<QtMsgType, QString> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(MessageList)

class TestPXPlatform : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs versions() once for each row added here. The _data suffix is what ties the two
    // together, so such a pair has to be renamed together.
    void versions_data();
    void versions();
    void typeKey_data();
    void typeKey();
    void failures_data();
    void failures();
    void missingFileIsAParseError();
    void refusedAttributeTypeIsSkipped();
    void groupedAttributes();
    void uniqueRuleWrapsWhateverItsValue();
    void laterAttributeOfTheSameNameWins();
    void rootDefaultsAndTemplate();
    void deviceDriverDeclaresItsLinkPortType();
    void deviceDriverWithoutLinkPort();
    void laterLinkPortTypeOfTheSameNameWins();

private:
    // Loads a platform file with the given text; the platform is kept in m_platform.
    bool load(const QString &text);

    // The order of these members matters. The metamodel is given the address of m_system and the
    // platform that of m_metamodel; reverse destruction takes the platform down first.
    FakeSystem m_system;
    PXSystemMetamodel m_metamodel{&m_system};
    std::unique_ptr<PXPlatform> m_platform;
    std::unique_ptr<InstallationBuilder> m_files;
};

// The platform stays in m_platform even when loading fails. The result is not checked here, so
// each caller has to test it.
bool TestPXPlatform::load(const QString &text)
{
    m_files = std::make_unique<InstallationBuilder>();
    m_files->write("p.platform", text);
    m_platform = std::make_unique<PXPlatform>(&m_metamodel);
    return m_platform->loadMetamodel(m_files->path() + "/p.platform");
}

void TestPXPlatform::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    // A null version makes versions() leave the attribute out, which is not the same as an empty
    // one.
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("1.4") << "1.4" << true;
    QTest::newRow("1.6.0") << "1.6.0" << true;
    // A version is not matched by its leading numbers: 1.6 is refused although 1.6.0 passes.
    QTest::newRow("1.6") << "1.6" << false;
}

void TestPXPlatform::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    const QString versionAttribute = version.isNull() ? QString() : QString(" version='%1'").arg(version);
    // This has to come before load(). QTest fails the row if the message never arrives, so a
    // refused version is checked for its reason as well.
    if (!accepted)
        QTest::ignoreMessage(QtCriticalMsg, "platform file is for different version of Korvel.");
    // The name attribute is declared because a platform without one fails by itself, which would
    // hide the effect of the version.
    QCOMPARE(load("<platform name='p'" + versionAttribute + "><attribute name='name' type='string'/></platform>"),
             accepted);
}

void TestPXPlatform::typeKey_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("type");
    QTest::newRow("name and csp") << "name='board' csp='x86'" << "board/x86";
    // An empty csp adds no slash: the key is "board", not "board/".
    QTest::newRow("empty csp") << "name='board' csp=''" << "board";
    // metaModelId replaces the joined key as a whole, so neither name nor csp shows in it.
    QTest::newRow("metaModelId wins") << "name='board' csp='x86' metaModelId='dualboard'" << "dualboard";
}

void TestPXPlatform::typeKey()
{
    QFETCH(QString, attributes);
    QFETCH(QString, type);
    QVERIFY(load("<platform version='1.6.0' " + attributes + "><attribute name='name' type='string'/></platform>"));
    QCOMPARE(m_platform->type, type);
}

// Apart from the wrong root, each row breaks one rule in a text that is otherwise accepted, so the
// failure can be traced to that rule.
void TestPXPlatform::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageList>("messages");
    QTest::newRow("wrong root") << "<metamodel version='1.6.0'/>"
        << MessageList{{QtCriticalMsg, "The file is not an metamodel file."}};
    // An unknown child is logged as a mere warning, yet it still makes the load fail.
    QTest::newRow("unknown child") << "<platform version='1.6.0'><attribute name='name' type='string'/><board/></platform>"
        << MessageList{{QtWarningMsg, "Unknown Platform attribute board"}};
    QTest::newRow("unknown child of attributes")
        << "<platform version='1.6.0'><attributes><attribute name='name' type='string'/><group/></attributes></platform>"
        << MessageList{{QtWarningMsg, "Unknown Platform attribute group"}};
    // The message names the platform by its type key, here board/arm from name and csp.
    QTest::newRow("no name attribute") << "<platform version='1.6.0' name='board' csp='arm'/>"
        << MessageList{{QtWarningMsg, "Platform board/arm doesn`t contain Name attribute"}};
    QTest::newRow("device driver with unknown definition")
        << "<platform version='1.6.0'><attribute name='name' type='string'/>"
           "<deviceDriver name='TCP'><structure><attribute name='name'/><comment/></structure></deviceDriver></platform>"
        << MessageList{{QtCriticalMsg, "Unknown Device attribute comment"}};
    // The driver's own name='TCP' does not count. Its structure has to define an attribute called
    // name, and this one defines only host.
    QTest::newRow("device driver without name definition")
        << "<platform version='1.6.0'><attribute name='name' type='string'/>"
           "<deviceDriver name='TCP'><structure><attribute name='host'/></structure></deviceDriver></platform>"
        << MessageList{{QtCriticalMsg, "Entity TCP doesn`t contain Name attribute"}};
    QTest::newRow("link port with unknown definition")
        << "<platform version='1.6.0'><attribute name='name' type='string'/>"
           "<deviceDriver name='TCP'><structure><attribute name='name'/></structure>"
           "<linkPort name='tcp'><structure><attribute name='name'/><note/></structure></linkPort></deviceDriver></platform>"
        << MessageList{{QtCriticalMsg, "Unknown Link Port attribute note"}};
    // Without a structure there is no name definition either, so the message is the same as for a
    // structure that lacks one.
    QTest::newRow("link port without structure")
        << "<platform version='1.6.0'><attribute name='name' type='string'/>"
           "<deviceDriver name='TCP'><structure><attribute name='name'/></structure>"
           "<linkPort name='tcp'/></deviceDriver></platform>"
        << MessageList{{QtCriticalMsg, "Entity tcp doesn`t contain Name attribute"}};
}

void TestPXPlatform::failures()
{
    QFETCH(QString, text);
    QFETCH(MessageList, messages);
    for (const Message &message : messages)
        QTest::ignoreMessage(message.first, qUtf8Printable(message.second));
    QVERIFY(!load(text));
}

void TestPXPlatform::missingFileIsAParseError()
{
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Parse error at line 0, column 0:\n.*"));
    // Built by hand because load() would write the file first.
    PXPlatform platform(&m_metamodel);
    QVERIFY(!platform.loadMetamodel("/nonexistent/x.platform"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Parse error at line 1, column \\d+:\n.+"));
    QVERIFY(!load("<platform version='1.6.0'>"));
}

void TestPXPlatform::refusedAttributeTypeIsSkipped()
{
    // Names in the file differ from those of typeName(): filePath is accepted and reports
    // file_path, but file_path written in the file is unknown. That drops the attribute, not the
    // platform.
    QTest::ignoreMessage(QtWarningMsg, "Could not load the attribute path, unknown type file_path.");
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string'/>"
                 "<attribute name='path' type='file_path'/><attribute name='tools' type='filePath'/>"
                 "<attribute name='root' type='dirPath'/></platform>"));
    // This list holds what the file declares, path included, while metaAttributeNames() holds only
    // what could be built. Code that walks the first must expect names that the second lacks.
    QCOMPARE(m_platform->platformAttributeNames, (QStringList{"name", "path", "tools", "root"}));
    QCOMPARE(m_platform->metaAttributeNames(), (QStringList{"name", "tools", "root"}));
    QCOMPARE(m_platform->metaAttributes.value("tools")->typeName(), QString("file_path"));
    QCOMPARE(m_platform->metaAttributes.value("root")->typeName(), QString("dir_path"));
}

void TestPXPlatform::groupedAttributes()
{
    // A name attribute inside the group is enough to meet the rule that a platform needs one.
    QVERIFY(load("<platform version='1.6.0'><attributes><attribute name='name' type='string'/>"
                 "<attribute name='clock' type='integer'/></attributes></platform>"));
    QCOMPARE(m_platform->groupedAttributeNames, (QStringList{"name", "clock"}));
    QCOMPARE(m_platform->metaAttributeNames(), (QStringList{"name", "clock"}));
    QVERIFY(m_platform->platformAttributeNames.isEmpty());
}

void TestPXPlatform::uniqueRuleWrapsWhateverItsValue()
{
    // The presence of unique decides, not its value, so unique='false' makes a unique attribute as
    // well.
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string' unique='false'/>"
                 "<attributes><attribute name='id' type='integer' unique='boardId'/></attributes></platform>"));
    QCOMPARE(m_platform->metaAttributes.value("name")->typeName(), QString("unique"));
    QCOMPARE(m_platform->metaAttributes.value("id")->typeName(), QString("unique"));
    // Each pair holds the value of unique first and the attribute's name second. Here "false" is
    // an ordinary value, not a switch.
    QCOMPARE(m_platform->uniqueAttributes(),
             (QList<PXMetaAttributeTable::UniquePair>{{"false", "name"}, {"boardId", "id"}}));
}

void TestPXPlatform::laterAttributeOfTheSameNameWins()
{
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string'/>"
                 "<attribute name='name' type='integer'/></platform>"));
    // A repeated name is not refused. The map keeps the later definition, so string gives way to
    // integer, but both name lists keep both mentions and can be longer than the map.
    QCOMPARE(m_platform->metaAttributes.value("name")->typeName(), QString("int"));
    QCOMPARE(m_platform->metaAttributeNames(), (QStringList{"name", "name"}));
    QCOMPARE(m_platform->platformAttributeNames, (QStringList{"name", "name"}));
}

void TestPXPlatform::rootDefaultsAndTemplate()
{
    QVERIFY(load("<platform version='1.4' name='b' hidden='true'><attribute name='name' type='string'/>"
                 "<function name='boot'/></platform>"));
    QCOMPARE(m_platform->svgPath, QString("Default.svg"));
    QVERIFY(m_platform->iconPath.isEmpty());
    QVERIFY(m_platform->templateText.isEmpty());
    QVERIFY(m_platform->templateExtension.isEmpty());
    QVERIFY(m_platform->hidden);
    // A function under the root is stored among the attributes, as an entry point.
    QCOMPARE(m_platform->metaAttributes.value("boot")->typeName(), QString("entry_point"));

    // The value of hidden is compared with case: true hides the platform, TRUE does not.
    QVERIFY(load("<platform version='1.4' name='b' hidden='TRUE'><attribute name='name' type='string'/>"
                 "<template>int main;</template><template extension='cc'>second</template></platform>"));
    QVERIFY(!m_platform->hidden);
    // A later template replaces the earlier one, text and extension alike.
    QCOMPARE(m_platform->templateText, QString("second"));
    QCOMPARE(m_platform->templateExtension, QString("cc"));
    QVERIFY(load("<platform version='1.4' name='b'><attribute name='name' type='string'/>"
                 "<template>int main;</template></platform>"));
    // The extension c is filled in only once there is a template; the first load above had none
    // and left it empty.
    QCOMPARE(m_platform->templateExtension, QString("c"));
}

void TestPXPlatform::deviceDriverDeclaresItsLinkPortType()
{
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string'/>"
                 "<deviceDriver name='TCP' vendor='acme'>"
                 "<structure type='L1_TcpDriver' label='config'>"
                 "<attribute name='name' type='string' unique='deviceName'/><!-- a comment -->"
                 "<attribute name='speed' type='boolean'/><function name='init' unique='false'/></structure>"
                 "<task name='txTask'/>"
                 "<linkPort name='tcp' kind='stream'><structure label='link'>"
                 "<attribute name='name' type='string'/><attribute name='port' type='integer'/></structure>"
                 "<structure label='extra'><field name='x'/></structure></linkPort>"
                 "</deviceDriver></platform>"));
    const PXMetaDevice *device = m_platform->metaDevices.value("TCP");
    // value() gives null for an unknown key, and QVERIFY leaves the test before the pointer is
    // used.
    QVERIFY(device);
    QCOMPARE(device->name(), QString("TCP"));
    // Attributes and functions share one order, that of the file, and the XML comment between them
    // is skipped.
    QCOMPARE(device->attributeOrder(), (QStringList{"name", "speed", "init"}));
    // A boolean is built as a string attribute, so the declared type survives only in fieldType().
    QCOMPARE(device->attributes().value("speed")->typeName(), QString("string"));
    QCOMPARE(device->fieldType("speed"), QString("boolean"));
    QCOMPARE(device->fieldType("init"), QString());
    QCOMPARE(device->attributes().value("init")->typeName(), QString("unique"));
    QCOMPARE(device->uniqueAttributes(),
             (QList<PXMetaAttributeTable::UniquePair>{{"deviceName", "name"}, {"false", "init"}}));
    // The template is the driver element without what went into the tables. The link port is gone
    // and the structure has lost its definitions but kept its label; other children, such as the
    // task, stay.
    const QDomElement deviceTemplate = device->templateElement();
    QCOMPARE(deviceTemplate.attribute("vendor"), QString("acme"));
    QVERIFY(deviceTemplate.firstChildElement("linkPort").isNull());
    QVERIFY(deviceTemplate.firstChildElement("structure").firstChildElement().isNull());
    QCOMPARE(deviceTemplate.firstChildElement("structure").attribute("label"), QString("config"));
    QVERIFY(!deviceTemplate.firstChildElement("task").isNull());

    const PXMetaLinkPort *linkPort = m_platform->metaLinkPorts.value("tcp");
    QVERIFY(linkPort);
    // The link port's element does not name its device; the type comes from the driver around it.
    QCOMPARE(linkPort->deviceType(), QString("TCP"));
    QCOMPARE(linkPort->attributeOrder(), (QStringList{"name", "port"}));
    QCOMPARE(linkPort->fieldType("port"), QString("integer"));
    const QList<QDomElement> structures = PXDomFile::childElements(linkPort->templateElement());
    // Only the first structure supplies definitions and is emptied. The second stays in the
    // template with its field.
    QCOMPARE(structures.size(), 2);
    QVERIFY(structures.at(0).firstChildElement().isNull());
    QCOMPARE(structures.at(1).firstChildElement().attribute("name"), QString("x"));
    QCOMPARE(linkPort->templateElement().attribute("kind"), QString("stream"));
}

void TestPXPlatform::deviceDriverWithoutLinkPort()
{
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string'/>"
                 "<deviceDriver name='GPIO'><structure><attribute name='name'/></structure></deviceDriver></platform>"));
    QVERIFY(m_platform->metaDevices.contains("GPIO"));
    // A link port is optional, and a driver without one leaves no empty entry behind.
    QVERIFY(m_platform->metaLinkPorts.isEmpty());
}

void TestPXPlatform::laterLinkPortTypeOfTheSameNameWins()
{
    QVERIFY(load("<platform version='1.6.0'><attribute name='name' type='string'/>"
                 "<deviceDriver name='A'><structure><attribute name='name'/></structure>"
                 "<linkPort name='serial'><structure><attribute name='name'/></structure></linkPort></deviceDriver>"
                 "<deviceDriver name='B'><structure><attribute name='name'/></structure>"
                 "<linkPort name='serial'><structure><attribute name='name'/></structure></linkPort></deviceDriver>"
                 "</platform>"));
    // Link port types share one table for the whole platform, keyed by name. Both drivers declare
    // serial, so B's replaces A's.
    QCOMPARE(m_platform->metaLinkPorts.size(), 1);
    QCOMPARE(m_platform->metaLinkPorts.value("serial")->deviceType(), QString("B"));
}

// These tests need no window, so a QCoreApplication is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPXPlatform)
#include "tst_PXPlatform.moc"
