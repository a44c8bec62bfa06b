/*
 * Entities and components are loaded from small XML texts, then checked by their values, by the
 * XML they save and by the source files they create. Before each test, init builds a fresh
 * installation holding the types below and a project that points to it; entityFrom then loads an
 * element into that project's system. Saved XML is compared as serialized text, with the expected
 * XML sent through the same serializer. After each test, cleanup drops the project and requires
 * that no prompt was recorded.
 */
#include "InstallationBuilder.h"
#include "PromptRecorder.h"
#include "project/PXBody.h"
#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXXmlFile.h"

#include <QtTest>

#include <memory>

namespace {

// The types differ where the tests need it. The task has an entrypoint function and a C template,
// while the timer has neither. Port is a metaEntity with generated XML, in which %unknown% matches
// no attribute. Trace has a version, a depth and generated code, and Plain has just a name.
const QString types = R"(
<entity name="task">
    <attribute name="name" type="string" unique="entityName"/>
    <attribute name="alpha" type="integer" defaultValue="1"/>
    <attribute name="beta" type="string" defaultValue="b"/>
    <function name="entrypoint"/>
    <language_bindings>
        <language_templates displayText="C" language="C">
            <language_template location="Source" name="body" extension="c" prefix="task" lower_case_filename="true">/* %1 %2 %3 */</language_template>
        </language_templates>
    </language_bindings>
</entity>
<metaEntity type="hub" name="Port" version="1.0">
    <attributes>
        <attribute name="name" type="string"/>
        <attribute name="label" type="string" defaultValue="%name%_label"/>
        <attribute name="size" type="integer" defaultValue="64"/>
    </attributes>
    <codeGenerator><client><qelLib name="%name%_lib" size="%size%" other="%unknown%"/></client></codeGenerator>
</metaEntity>
<component name="Trace" version="2">
    <attribute name="name" type="string"/>
    <attribute name="depth" type="integer" defaultValue="8"/>
    <code name="init"><task name="%name%_Flusher"/></code>
</component>
<entity name="timer">
    <attribute name="name" type="string"/>
    <attribute name="alpha" type="integer" defaultValue="1"/>
</entity>
<component name="Plain">
    <attribute name="name" type="string"/>
</component>
)";

QDomElement parse(QDomDocument &document, const QString &xml)
{
    // The returned element refers to nodes of the given document, so the caller passes one that
    // stays in scope while the element is used.
    document.setContent(xml);
    return document.documentElement();
}

// The element as the designer writes it, attributes in their fixed order.
QString toText(const QDomElement &element)
{
    QDomDocument document;
    // importNode makes a deep copy; appending the element itself would take it out of the tree
    // under test.
    document.appendChild(document.importNode(element, true));
    return QString::fromUtf8(PXXmlFile::serialize(document));
}

// Expected XML passes through the same serializer as the saved XML, so the order in which a test
// writes its attributes does not matter.
QString toText(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml);
    return toText(document.documentElement());
}

} // namespace

class TestPXEntity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newEntityGetsDefaults();
    void entityFormRoundTrip();
    void entityFormReading_data();
    void entityFormReading();
    void taskSourceFilesMoveToTheirBody();
    void typeComesFromTheTypeAttributeOrTheTag();
    void metaEntityForm();
    void metaEntityWithoutProperties();
    void components_data();
    void components();
    void componentSourceFilesAreReadBack();
    void createFiles();
    void unknownTypeIsHarmless();

private:
    PXEntity *entityFrom(const QString &xml, bool component = false);

    // Members are destroyed in reverse order, so the project goes before the two directories it
    // was loaded from.
    std::unique_ptr<InstallationBuilder> m_installation;
    std::unique_ptr<QTemporaryDir> m_projectDir;
    std::unique_ptr<PXProject> m_project;
    std::unique_ptr<PromptRecorder> m_prompt;
    QDomDocument m_document;
};

// Runs before each test function and each data row, so files and bodies made by one do not reach
// the next.
void TestPXEntity::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_installation = std::make_unique<InstallationBuilder>();
    m_installation->writeMetamodel("types.entity", types);
    m_projectDir = std::make_unique<QTemporaryDir>();
    QFile project(m_projectDir->filePath("p.tnx"));
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write("<project systemRelativePath=\"p.system\"/>");
    project.close();
    QFile system(m_projectDir->filePath("p.system"));
    QVERIFY(system.open(QIODevice::WriteOnly));
    // p.tnx names p.system, and p.system names the installation through rtosDir. Both files are
    // closed before load, because it reads them by path.
    system.write("<system rtosDir=\"" + m_installation->path().toUtf8() + "\" version=\"1.8.0\"/>");
    system.close();
    m_project = std::make_unique<PXProject>();
    QVERIFY(m_project->load(m_projectDir->filePath("p.tnx")));
}

void TestPXEntity::cleanup()
{
    // The project is destroyed before the check, so a prompt raised while it shuts down is counted
    // too.
    m_project.reset();
    QVERIFY(m_prompt->calls.isEmpty());
}

// Loads the first element of the given XML as an entity, or as a PXComponent when component is
// true. The wrapping node element supplies the name that the tests read back as the value of
// "node". Each call replaces the content of m_document, so an entity has to keep its own values:
// the round trip reads the first entity after the second was loaded.
PXEntity *TestPXEntity::entityFrom(const QString &xml, bool component)
{
    const QDomElement element = parse(m_document, "<node name=\"Gateway\">" + xml + "</node>").firstChildElement();
    PXEntity *entity = component ? new PXComponent(m_project->system()) : new PXEntity(m_project->system());
    entity->load(element);
    return entity;
}

void TestPXEntity::newEntityGetsDefaults()
{
    auto *entity = new PXEntity(m_project->system());
    entity->setType("task");
    QCOMPARE(entity->value("alpha"), QString("1"));
    QCOMPARE(entity->value("beta"), QString("b"));
    QVERIFY(entity->value("memoryGroup").isEmpty());
    QVERIFY(entity->value("node").isEmpty());
    QStringList shown;
    for (const auto &entry : entity->propertyList())
        shown << entry.first;
    // Node and memoryGroup come ahead of the type's own attributes, and the entrypoint function is
    // listed last as a property like the others.
    QCOMPARE(shown, (QStringList{"node", "memoryGroup", "name", "alpha", "beta", "entrypoint"}));
    entity->setValue("name", "T1");
    QCOMPARE(entity->toolTip(), QString("<b>T1</b> task"));
}

void TestPXEntity::entityFormRoundTrip()
{
    PXEntity *entity = entityFrom("<task name=\"Blink\"><alpha value=\"5\"/><entrypoint value=\"main\"/></task>");
    QCOMPARE(entity->type(), QString("task"));
    QCOMPARE(entity->value("alpha"), QString("5"));
    QCOMPARE(entity->value("node"), QString("Gateway"));
    // The XML names no memory group. A loaded task then reports Isolated, while the new entity in
    // the test above has an empty value.
    QCOMPARE(entity->value("memoryGroup"), QString("Isolated"));

    QDomDocument out;
    QDomElement node = parse(out, "<node name=\"Gateway\"/>");
    entity->save(node);
    // The default of beta is written out although the input left it out. Node and memoryGroup are
    // not written into the task.
    QCOMPARE(toText(node), toText("<node name=\"Gateway\"><task name=\"Blink\"><alpha value=\"5\"/><beta value=\"b\"/>"
                                  "<entrypoint value=\"main\"/></task></node>"));
    QString taskText;
    QTextStream stream(&taskText);
    // An indent of -1 adds no whitespace, so the text read back holds just the elements.
    node.firstChildElement().save(stream, -1);
    PXEntity *again = entityFrom(taskText);
    for (const QString &name : QStringList{"name", "alpha", "beta", "entrypoint"})
        QCOMPARE(again->value(name), entity->value(name));
}

void TestPXEntity::entityFormReading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<QStringList>("files");
    // The first of two values wins, so alpha is 2 and not 3.
    QTest::newRow("attribute listed twice") << "<task name=\"T\"><alpha value=\"2\"/><alpha value=\"3\"/></task>"
                                            << "2" << QStringList();
    QTest::newRow("attribute missing") << "<task name=\"T\"/>" << "1" << QStringList();
    // An element without a value attribute counts as missing, and the type's default of 1 stays.
    QTest::newRow("attribute without value") << "<task name=\"T\"><alpha/></task>" << "1" << QStringList();
    // Files listed directly and files inside sourceFiles end up in one list in document order, and
    // the element named other is passed over. A timer has no entrypoint, so its files stay with
    // it.
    QTest::newRow("both source file forms")
        << "<timer name=\"T\"><sourceFile value=\"a.c\"/><sourceFiles><sourceFile value=\"b.c\"/><other value=\"x\"/>"
           "</sourceFiles><sourceFile value=\"c.c\"/></timer>"
        << "1" << QStringList{"a.c", "b.c", "c.c"};
}

void TestPXEntity::entityFormReading()
{
    QFETCH(QString, xml);
    QFETCH(QString, alpha);
    QFETCH(QStringList, files);
    PXEntity *entity = entityFrom(xml);
    QCOMPARE(entity->value("alpha"), alpha);
    QCOMPARE(entity->sourceFiles(), files);
}

// Source files of a task with an entry point belong to the body of that name and not to the task.
// Tasks with the same entry point share the body: T brings a.c and b.c, and U then appends c.c.
void TestPXEntity::taskSourceFilesMoveToTheirBody()
{
    PXSystem *system = m_project->system();
    PXEntity *task = entityFrom("<task name=\"T\"><entrypoint value=\"m\"/><sourceFile value=\"a.c\"/>"
                                "<sourceFile value=\"b.c\"/></task>");
    QVERIFY(task->sourceFiles().isEmpty());
    PXBody *body = system->body("m");
    QVERIFY(body);
    QCOMPARE(body->entryPoint(), QString("m"));
    QCOMPARE(body->type(), QString("entrypoint"));
    QCOMPARE(body->sourceFiles(), (QStringList{"a.c", "b.c"}));

    PXEntity *second = entityFrom("<task name=\"U\"><entrypoint value=\"m\"/><sourceFile value=\"c.c\"/></task>");
    QVERIFY(second->sourceFiles().isEmpty());
    QCOMPARE(system->body("m")->sourceFiles(), (QStringList{"a.c", "b.c", "c.c"}));

    PXEntity *without = entityFrom("<task name=\"V\"><entrypoint value=\"n\"/></task>");
    QVERIFY(without->sourceFiles().isEmpty());
    // An entry point without source files creates no body.
    QVERIFY(!system->hasBody("n"));

    // The call fails without a body, and below also for a language that has no template. On
    // success the file name comes from the template's prefix and the entry point, not from the
    // task's name: task and m give Source/task_m.c, which is appended to the body's list.
    QVERIFY(!task->createEntryPointFile("C", nullptr));
    QVERIFY(task->createEntryPointFile("C", body));
    QCOMPARE(body->sourceFiles().last(), QString("Source/task_m.c"));
    QVERIFY(QFile::exists(m_projectDir->filePath("Source/task_m.c")));
    QVERIFY(!task->createEntryPointFile("Ada", body));
}

void TestPXEntity::typeComesFromTheTypeAttributeOrTheTag()
{
    // The tag hub is the type attribute of the metaEntity, while Port is its name. The type
    // attribute of the element therefore decides, and the tag is used when there is none.
    PXEntity *byType = entityFrom("<hub name=\"Commands\" type=\"Port\"><properties/></hub>");
    QCOMPARE(byType->type(), QString("Port"));
    QVERIFY(byType->property("label"));
    PXEntity *byTag = entityFrom("<task name=\"T\"/>");
    QCOMPARE(byTag->type(), QString("task"));
}

void TestPXEntity::metaEntityForm()
{
    PXEntity *entity = entityFrom("<hub name=\"Commands\" node=\"Gateway\" type=\"Port\" version=\"1.0\">"
                                  "<properties><property name=\"bogus\" value=\"1\"/><property name=\"size\" value=\"32\"/>"
                                  "</properties></hub>");
    QCOMPARE(entity->value("size"), QString("32"));
    // A default keeps its placeholder in memory and is expanded on saving, where label becomes
    // Commands_label. The property bogus is dropped because Port does not declare it.
    QCOMPARE(entity->value("label"), QString("%name%_label"));
    QVERIFY(!entity->property("bogus"));
    QDomDocument out;
    QDomElement node = parse(out, "<node name=\"Gateway\"/>");
    entity->save(node);
    const QDomElement hub = node.firstChildElement("hub");
    QCOMPARE(hub.attribute("type"), QString("Port"));
    QCOMPARE(hub.attribute("version"), QString("1.0"));
    QCOMPARE(hub.attribute("node"), QString("Gateway"));
    QCOMPARE(toText(hub.firstChildElement("properties")),
             toText("<properties><property name=\"label\" value=\"Commands_label\"/>"
                    "<property name=\"size\" value=\"32\"/></properties>"));
    // The content of codeGenerator is copied into the hub with the entity's own values filled in,
    // here the name and the size of 32. A placeholder that matches no attribute stays as it is.
    const QDomElement lib = hub.firstChildElement("client").firstChildElement("qelLib");
    QCOMPARE(lib.attribute("name"), QString("Commands_lib"));
    QCOMPARE(lib.attribute("size"), QString("32"));
    QCOMPARE(lib.attribute("other"), QString("%unknown%"));
    // A second hub loaded after the save reads its own size, so neither the 32 nor the expanded
    // texts of the first carry over.
    PXEntity *next = entityFrom("<hub name=\"Other\" type=\"Port\"><properties><property name=\"size\" value=\"7\"/>"
                                "</properties></hub>");
    QCOMPARE(next->value("size"), QString("7"));
}

void TestPXEntity::metaEntityWithoutProperties()
{
    PXEntity *entity = entityFrom("<hub name=\"Lonely\" type=\"Port\"/>");
    // The three attributes of Port exist even when the element has no properties child; the name
    // comes from the element's attribute.
    QCOMPARE(entity->propertyHash().keys().size(), 3);
    QCOMPARE(entity->value("name"), QString("Lonely"));
}

void TestPXEntity::components_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    // Trace has a version, so version and versionDefine are written. The task inside its code
    // element is placed directly in the component, with %name% replaced by T1.
    QTest::newRow("with version")
        << "Trace"
        << "<component componentType=\"Trace\" name=\"T1\" version=\"2\" versionDefine=\"0x0\">"
           "<property name=\"depth\" value=\"16\"/><task name=\"T1_Flusher\"/></component>";
    QTest::newRow("without version")
        << "Plain" << "<component componentType=\"Plain\" name=\"T1\"/>";
}

void TestPXEntity::components()
{
    QFETCH(QString, type);
    QFETCH(QString, expected);
    PXEntity *component = entityFrom("<component componentType=\"" + type + "\" name=\"T1\">"
                                     "<property name=\"depth\" value=\"16\"/></component>", true);
    QCOMPARE(component->type(), type);
    QDomDocument out;
    QDomElement element = parse(out, "<component componentType=\"" + type + "\"/>");
    // A component saves into the element it is given, whereas an entity adds a child of its own to
    // the node.
    component->save(element);
    QDomDocument normalized;
    normalized.setContent(expected);
    QCOMPARE(toText(element), toText(normalized.documentElement()));
}

void TestPXEntity::componentSourceFilesAreReadBack()
{
    PXEntity *component = entityFrom("<component componentType=\"Plain\" name=\"T1\">"
                                     "<sourceFile value=\"Source/t1.c\"/></component>", true);
    QCOMPARE(component->sourceFiles(), QStringList{"Source/t1.c"});
    QDomDocument out;
    QDomElement element = parse(out, "<component componentType=\"Plain\"/>");
    component->save(element);
    QCOMPARE(element.firstChildElement("sourceFile").attribute("value"), QString("Source/t1.c"));
}

void TestPXEntity::createFiles()
{
    auto *entity = new PXEntity(m_project->system());
    entity->setType("task");
    entity->setValue("name", "Blink");
    // Without a template for the language the call fails and the list of source files stays empty.
    QVERIFY(!entity->createFiles("Ada"));
    QVERIFY(entity->sourceFiles().isEmpty());
    QVERIFY(entity->createFiles("C"));
    // The prefix, an underscore and the name in lower case give task_blink.c, because the template
    // sets lower_case_filename. The text in the file keeps the name as typed, Blink.
    const QString path = m_projectDir->filePath("Source/task_blink.c");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(" task Blink */"));
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    // An existing file is kept, so text the user has written survives a second call. The call
    // still succeeds and lists the path again, which is why it appears twice.
    QVERIFY(entity->createFiles("C"));
    QCOMPARE(entity->sourceFiles(), (QStringList{"Source/task_blink.c", "Source/task_blink.c"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));

    auto *escaping = new PXEntity(m_project->system());
    escaping->setType("task");
    // Joined to Source/task_, this name would climb one level above the project directory. The
    // call returns true but adds no source file.
    escaping->setValue("name", "x/../../../evil");
    QVERIFY(escaping->createFiles("C"));
    QVERIFY(escaping->sourceFiles().isEmpty());
}

// A type the metamodel does not know keeps its tag as its name but has no properties. Saving it
// writes nothing into the node, and no file can be created for it.
void TestPXEntity::unknownTypeIsHarmless()
{
    PXEntity *entity = entityFrom("<widget name=\"W\"/>");
    QCOMPARE(entity->type(), QString("widget"));
    QVERIFY(entity->propertyHash().isEmpty());
    QDomDocument out;
    QDomElement node = parse(out, "<node/>");
    entity->save(node);
    QVERIFY(node.firstChildElement().isNull());
    QVERIFY(!entity->createFiles("C"));
}

QTEST_MAIN(TestPXEntity)
#include "tst_PXEntity.moc"
