/*
 * Checks how XML definitions of entities and components become meta-objects, and how faulty
 * definitions are refused. The private load helper parses the text, picks the class by the root
 * tag and keeps the object in m_entity, handing the tests a pointer they do not own. Interactions
 * end up in a table of the meta-model, keyed by name, so the tests look for them there and not in
 * the entity. A fresh meta-model is made before each test function and data row, and afterwards
 * the entity is dropped ahead of the meta-model it was built on. Failure rows pair an XML text
 * with the messages that must be logged.
 */
#include "ModelTestSupport.h"
#include "project/PXDomFile.h"
#include "project/PXLanguageTemplate.h"
#include "project/PXLanguageTemplates.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaComponent.h"
#include "project/PXMetaComponentTemplate.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSystemMetamodel.h"

#include <QtTest>

#include <memory>

using Message = QPair<QtMsgType, QString>;
using MessageList = QList<Message>;
// Test data columns need a type registered with the meta-type system. The aliases are required
// too: written out, the comma inside QPair would split the macro's argument in two.
Q_DECLARE_METATYPE(MessageList)

class TestPXMetaEntity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void smallestEntity();
    void pictureNames_data();
    void pictureNames();
    void metaEntityWithoutDesignerHasNoPictures();
    void metaEntityForm();
    void attributeKinds_data();
    void attributeKinds();
    void uniqueIntegerAttribute();
    void entryPoints();
    void laterDefinitionOfTheSameNameWins();
    void designerInteractions();
    void laterBindingOfTheSameLanguageWins();
    void languageTemplatesAreRead();
    void otherElementIsRefusedSilently();
    void failures_data();
    void failures();

    void componentVersion_data();
    void componentVersion();
    void componentCodeTemplates();

private:
    // The returned pointer belongs to m_entity and is good until the next load or the end of the
    // test.
    PXMetaEntity *load(const QString &xml, bool expectLoaded = true);

    // One instance serves the whole run, while the two members below are renewed for each test.
    FakeSystem m_system;
    std::unique_ptr<PXSystemMetamodel> m_metamodel;
    std::unique_ptr<PXMetaEntity> m_entity;
};

void TestPXMetaEntity::init()
{
    m_metamodel = std::make_unique<PXSystemMetamodel>(&m_system);
}

// The entity was constructed with a pointer to the meta-model, so it has to go first.
void TestPXMetaEntity::cleanup()
{
    m_entity.reset();
    m_metamodel.reset();
}

// Returns the entity when the outcome matches the expectation, otherwise null after a warning.
// With expectLoaded false, a non-null result therefore means that the definition was refused as it
// should be, and the object behind it did not load.
PXMetaEntity *TestPXMetaEntity::load(const QString &xml, bool expectLoaded)
{
    const QDomElement element = elementOf(xml);
    // The root tag decides the class. Tags other than component go to PXMetaEntity, including ones
    // that its load refuses.
    if (element.tagName() == "component")
        m_entity = std::make_unique<PXMetaComponent>(m_metamodel.get());
    else
        m_entity = std::make_unique<PXMetaEntity>(m_metamodel.get());
    const bool loaded = m_entity->load(element);
    if (loaded != expectLoaded)
        qWarning("load returned %d", loaded);
    return loaded == expectLoaded ? m_entity.get() : nullptr;
}

// A name attribute is all that an entity must contain. The type comes from the element's own name,
// and the pictures fall back to the default files.
void TestPXMetaEntity::smallestEntity()
{
    PXMetaEntity *entity = load("<entity name='task'><attribute name='name' type='string'/></entity>");
    QVERIFY(entity);
    QCOMPARE(entity->type(), QString("task"));
    QCOMPARE(entity->svgPath(), QString("Default.svg"));
    QCOMPARE(entity->iconPath(), QString("default.png"));
    QCOMPARE(entity->attributeOrder(), QStringList{"name"});
    QCOMPARE(entity->attributes().names().size(), 1);
    QVERIFY(!entity->isMetaEntity());
}

void TestPXMetaEntity::pictureNames_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QString>("icon");
    QTest::newRow("file names only") << "svgFileName='a.svg' iconFileName='a.png'" << "a.svg" << "a.png";
    // When both spellings are present the FileName attribute beats the Path attribute, for the
    // drawing and for the icon. The next row shows that the path is used when it stands alone.
    QTest::newRow("file names win") << "svgPath='p.svg' svgFileName='f.svg' iconPath='p.png' iconFileName='f.png'"
                                    << "f.svg" << "f.png";
    QTest::newRow("paths only") << "svgPath='p.svg' iconPath='p.png'" << "p.svg" << "p.png";
}

void TestPXMetaEntity::pictureNames()
{
    QFETCH(QString, attributes);
    QFETCH(QString, svg);
    QFETCH(QString, icon);
    PXMetaEntity *entity = load("<entity name='task' " + attributes + "><attribute name='name'/></entity>");
    QVERIFY(entity);
    QCOMPARE(entity->svgPath(), svg);
    QCOMPARE(entity->iconPath(), icon);
}

// The default pictures do not apply here: a metaEntity without a designer part has empty names,
// while a plain entity without picture attributes gets Default.svg and default.png.
void TestPXMetaEntity::metaEntityWithoutDesignerHasNoPictures()
{
    PXMetaEntity *entity = load("<metaEntity type='hub' name='Port' version='1.0'>"
                                "<attributes><attribute name='name'/></attributes></metaEntity>");
    QVERIFY(entity);
    QVERIFY(entity->isMetaEntity());
    QVERIFY(entity->svgPath().isEmpty());
    QVERIFY(entity->iconPath().isEmpty());
    QVERIFY(entity->help().isEmpty());
}

void TestPXMetaEntity::metaEntityForm()
{
    // Two diagrams are given on purpose. The values of the second count and nothing is merged in
    // from the first, so the drawing is Default.svg and not x.svg. The include file with an empty
    // name is left out of the list.
    PXMetaEntity *entity = load(
        "<metaEntity type='hub' name='Port' version='1.0'>"
        "<attributes><attribute name='name'/><function name='handler'/></attributes>"
        "<designer><applicationDiagram title='First' svgFileName='x.svg'/>"
        "<applicationDiagram title='Port' iconPath='hub.png' help='port.html'/>"
        "<includeFile name='L1_port.h'/><includeFile name=''/></designer>"
        "<codeGenerator><client><qelLib name='L1_Port'/></client>text</codeGenerator>"
        "</metaEntity>");
    QVERIFY(entity);
    QCOMPARE(entity->type(), QString("hub"));
    QCOMPARE(entity->name(), QString("Port"));
    QCOMPARE(entity->version(), QString("1.0"));
    QCOMPARE(entity->title(), QString("Port"));
    QCOMPARE(entity->svgPath(), QString("Default.svg"));
    QCOMPARE(entity->iconPath(), QString("hub.png"));
    QCOMPARE(entity->help(), QString("port.html"));
    QCOMPARE(entity->includeFiles(), QStringList{"L1_port.h"});
    QCOMPARE(entity->entryPoints(), QStringList{"handler"});
    // The generator part is kept as a DOM element with its nested children and loose text, not
    // broken down into fields.
    const QDomElement generator = entity->codeGenerator();
    QCOMPARE(generator.tagName(), QString("codeGenerator"));
    QCOMPARE(generator.firstChildElement("client").firstChildElement().attribute("name"), QString("L1_Port"));
    QCOMPARE(generator.lastChild().toText().data(), QString("text"));
}

void TestPXMetaEntity::attributeKinds_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("kind");
    QTest::newRow("string") << "<attribute name='a' type='string'/>" << "string";
    // The word in the definition and the type name of the result can differ: integer gives int,
    // node gives reference and a function element gives entry_point.
    QTest::newRow("integer") << "<attribute name='a' type='integer'/>" << "int";
    QTest::newRow("enum") << "<attribute name='a' type='enum' values='x:y'/>" << "enum";
    QTest::newRow("node") << "<attribute name='a' type='node'/>" << "reference";
    // An unknown type word is no error; like a missing type, it makes a string attribute.
    QTest::newRow("unknown word") << "<attribute name='a' type='float'/>" << "string";
    QTest::newRow("no type") << "<attribute name='a'/>" << "string";
    QTest::newRow("function") << "<function name='a'/>" << "entry_point";
}

void TestPXMetaEntity::attributeKinds()
{
    QFETCH(QString, definition);
    QFETCH(QString, kind);
    // The name attribute is added in front because an entity without one does not load, whatever
    // else it holds.
    PXMetaEntity *entity = load("<entity name='t'><attribute name='name'/>" + definition + "</entity>");
    QVERIFY(entity);
    QCOMPARE(entity->attributes().value("a")->typeName(), kind);
}

void TestPXMetaEntity::uniqueIntegerAttribute()
{
    PXMetaEntity *entity = load("<entity name='t'><attribute name='name'/>"
                                "<attribute name='id' type='integer' unique='ids'/></entity>");
    QVERIFY(entity);
    // The table hands out base class pointers, and a unique attribute reports "unique" as its type
    // name. The kind inside can only be seen after the cast, through wrapped().
    auto *unique = dynamic_cast<const PXUniqueMetaAttribute *>(entity->attributes().value("id"));
    QVERIFY(unique);
    QCOMPARE(unique->wrapped()->typeName(), QString("int"));
    QCOMPARE(entity->attributeOrder(), (QStringList{"name", "id"}));
    // Each pair holds the registry first and the attribute second: unique='ids' on the attribute
    // id gives ids, id.
    QCOMPARE(entity->uniqueAttributes(), (QList<PXMetaAttributeTable::UniquePair>{{"ids", "id"}}));
}

// Function and body elements directly below an entity both declare entry points. They are also
// listed among the attributes, in document order.
void TestPXMetaEntity::entryPoints()
{
    PXMetaEntity *entity = load("<entity name='t'><attribute name='name'/><function name='main'/>"
                                "<body name='abort'/></entity>");
    QVERIFY(entity);
    QCOMPARE(entity->entryPoints(), (QStringList{"main", "abort"}));
    QCOMPARE(entity->attributeOrder(), (QStringList{"name", "main", "abort"}));
}

void TestPXMetaEntity::laterDefinitionOfTheSameNameWins()
{
    PXMetaEntity *entity = load("<entity name='t'><attribute name='name'/><attribute name='p'/>"
                                "<attribute name='p' type='integer'/></entity>");
    QVERIFY(entity);
    QCOMPARE(entity->attributes().value("p")->typeName(), QString("int"));
    // The table keeps one definition per name, but the order list gains an entry for each element
    // read. Code that walks the order list meets p twice, and both times finds the integer
    // definition.
    QCOMPARE(entity->attributeOrder(), (QStringList{"name", "p", "p"}));
}

void TestPXMetaEntity::designerInteractions()
{
    // This also requires the message to appear: a run that does not log it fails. It stems from
    // the interaction named broken, which has no object.
    QTest::ignoreMessage(QtCriticalMsg, "Missing mandatory fields in interaction\n");
    // Of the three interactions just "get" is filed. "link" is passed over without failing the
    // load, and the broken one is logged but does not make the entity fail either.
    PXMetaEntity *entity = load(
        "<metaEntity type='hub' name='Port'><attributes><attribute name='name'/></attributes><designer><interactions>"
        "<interaction name='get' subject='task' object='hub' service='get'/>"
        "<interaction name='link' subject='hub' object='fifo'/>"
        "<interaction name='broken' subject='task'/>"
        "</interactions></designer></metaEntity>");
    QVERIFY(entity);
    QCOMPARE(m_metamodel->interactions.keys(), QStringList{"get"});
    // The table holds a list per name, hence first(). A service of "get" clears the serviceNotGet
    // flag.
    QVERIFY(!m_metamodel->interactions.value("get").first()->serviceNotGet);
}

// Bindings are keyed by their language, so the second one for C replaces the first. The two
// element names used here are interchangeable for this.
void TestPXMetaEntity::laterBindingOfTheSameLanguageWins()
{
    PXMetaEntity *entity = load(
        "<entity name='t'><attribute name='name'/><conversion_templates>"
        "<language_templates displayText='First' language='C'/>"
        "<language_binding displayText='Second' language='C'/>"
        "<language_binding displayText='Ada' language='Ada'/>"
        "</conversion_templates></entity>");
    QVERIFY(entity);
    QCOMPARE(entity->languageBindings().keys(), (QStringList{"Ada", "C"}));
    QCOMPARE(entity->languageBindings().value("C")->displayText(), QString("Second"));
}

void TestPXMetaEntity::languageTemplatesAreRead()
{
    // Templates may stand directly in the binding or inside file_templates. Both kinds land in one
    // list in document order, so index 1 below is the header file's template.
    PXMetaEntity *entity = load(
        "<entity name='task'><attribute name='name'/><language_bindings>"
        "<language_templates displayText='C' language='C'>"
        "<language_template location='src' name='body' extension='c' prefix='task'>%3</language_template>"
        "<file_templates><file_template location='inc' name='head' extension='h' prefix='task' separator='-'/></file_templates>"
        "<interactions fileExtension='c' statementClosure=');' interactionTemplate='${Interaction}(${EntityName}'>"
        "<interaction name='put' subject='task' object='hub' arguments=', 1' prefix='(void)'/>"
        "<interaction name='wait' subject='InterruptServiceRoutine' service='get'/>"
        "</interactions></language_templates></language_bindings></entity>");
    QVERIFY(entity);
    const PXLanguageTemplates *templates = entity->languageBindings().value("C");
    QVERIFY(templates);
    QCOMPARE(templates->templates().size(), 2);
    QCOMPARE(templates->templates().at(1)->fileName("Blink"), QString("inc/task-Blink.h"));
    QCOMPARE(templates->interactions().size(), 1);
    const PXMetaInteraction *put = m_metamodel->interactions.value("put").first();
    // The record points to the form that declared it, which is where the text of its statement
    // gets its template and closure.
    QCOMPARE(put->owner, templates->interactions().first());
    QCOMPARE(put->prefix, QString("(void)"));
    QCOMPARE(put->arguments, QString(", 1"));
    // Within a language binding an interaction without an object takes the entity's own name, here
    // task. In the designer part a missing object is reported instead.
    QCOMPARE(m_metamodel->interactions.value("wait").first()->object, QString("task"));
}

void TestPXMetaEntity::otherElementIsRefusedSilently()
{
    // This passes when the definition is refused, since load returns a pointer if the outcome is
    // the expected one. No message is announced, unlike in most rows of failures.
    QVERIFY(load("<widget name='t'><attribute name='name'/></widget>", false));
}

void TestPXMetaEntity::failures_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<MessageList>("messages");
    const QString name = "<attribute name='name'/>";
    // These helpers wrap a fragment in an otherwise complete definition, so that the fragment is
    // the reason for the refusal. The later two build on this one.
    auto withBinding = [&](const QString &binding) {
        return "<entity name='t'>" + name + "<language_bindings>" + binding + "</language_bindings></entity>";
    };
    auto withTemplate = [&](const QString &attributes) {
        return withBinding("<language_templates displayText='C' language='C'><language_template " + attributes
                           + "/></language_templates>");
    };
    auto withInteractions = [&](const QString &attributes, const QString &children = QString()) {
        return withBinding("<language_templates displayText='C' language='C'><interactions " + attributes + ">"
                           + children + "</interactions></language_templates>");
    };
    // A complete attribute set for rows in which the children of the interactions element are at
    // fault.
    const QString allInteractionAttributes = "fileExtension='c' statementClosure=';' interactionTemplate='x'";
    // Messages are compared as whole strings, so the backtick in doesn`t has to be kept here.
    QTest::newRow("no name attribute") << "<entity name='task'><attribute name='other'/></entity>"
        << MessageList{{QtWarningMsg, "Entity task doesn`t contain Name attribute"}};
    QTest::newRow("unknown entity child") << "<entity name='t'>" + name + "<extra/></entity>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute extra"}};
    // A body element is accepted directly below a plain entity, as entryPoints shows, but not
    // inside the attributes part of a metaEntity.
    QTest::newRow("body below attributes")
        << "<metaEntity type='hub' name='P'><attributes>" + name + "<body name='b'/></attributes></metaEntity>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute body"}};
    QTest::newRow("unknown designer child")
        << "<metaEntity type='hub' name='P'><attributes>" + name + "</attributes><designer><menu/></designer></metaEntity>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute menu"}};
    QTest::newRow("unknown metaEntity child") << "<metaEntity type='hub' name='P'><extra/></metaEntity>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute extra"}};
    QTest::newRow("unknown bindings child") << withBinding("<language/>")
        << MessageList{{QtWarningMsg, "Unknown entity attribute language"}};
    QTest::newRow("binding without displayText") << withBinding("<language_templates language='C'/>")
        << MessageList{{QtCriticalMsg, "<language_templates> misses attribute displayText"}};
    // An attribute that is present but empty is treated as missing.
    QTest::newRow("binding without language") << withBinding("<language_templates displayText='C' language=''/>")
        << MessageList{{QtCriticalMsg, "<language_templates> misses attribute language"}};
    QTest::newRow("unknown binding child") << withBinding("<language_templates displayText='C' language='C'><x/></language_templates>")
        << MessageList{{QtWarningMsg, "Unknown entity attribute x"}};
    // Inside file_templates the child has to be called file_template; the name used directly in
    // the binding is not known there.
    QTest::newRow("unknown file_templates child")
        << withBinding("<language_templates displayText='C' language='C'><file_templates><language_template/></file_templates></language_templates>")
        << MessageList{{QtWarningMsg, "Unknown entity attribute language_template"}};
    QTest::newRow("template without location") << withTemplate("name='n' extension='c' prefix='p'")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute location"}};
    QTest::newRow("template without name") << withTemplate("location='s' extension='c' prefix='p'")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute name"}};
    QTest::newRow("template without extension") << withTemplate("location='s' name='n' prefix='p'")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute extension"}};
    QTest::newRow("template without prefix") << withTemplate("location='s' name='n' extension='c'")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute prefix"}};
    // The separator may be left out, but if it is written it must not be empty. The same goes for
    // lower_case_filename in the next row.
    QTest::newRow("template with empty separator") << withTemplate("location='s' name='n' extension='c' prefix='p' separator=''")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute separator"}};
    QTest::newRow("template with empty lower case") << withTemplate("location='s' name='n' extension='c' prefix='p' lower_case_filename=''")
        << MessageList{{QtCriticalMsg, "<language_template> misses attribute lower_case_filename"}};
    QTest::newRow("interactions without fileExtension") << withInteractions("statementClosure=';' interactionTemplate='x'")
        << MessageList{{QtCriticalMsg, "<interactions> misses attribute fileExtension"}};
    QTest::newRow("interactions without statementClosure") << withInteractions("fileExtension='c' interactionTemplate='x'")
        << MessageList{{QtCriticalMsg, "<interactions> misses attribute statementClosure"}};
    QTest::newRow("interactions without template") << withInteractions("fileExtension='c' statementClosure=';'")
        << MessageList{{QtCriticalMsg, "<interactions> misses attribute interactionTemplate"}};
    QTest::newRow("unknown interactions child") << withInteractions(allInteractionAttributes, "<call/>")
        << MessageList{{QtWarningMsg, "Unknown entity attribute call"}};
    // Inside a language binding a faulty interaction makes the whole entity fail, while in the
    // designer part it is merely logged. The newline at the end belongs to the message.
    QTest::newRow("interaction without name") << withInteractions(allInteractionAttributes, "<interaction subject='task'/>")
        << MessageList{{QtCriticalMsg, "Missing mandatory fields in interaction\n"}};
    // Subjects are compared with regard to case, so Task is refused where task is accepted. No
    // message is listed for this refusal.
    QTest::newRow("interaction with subject Task") << withInteractions(allInteractionAttributes, "<interaction name='i' subject='Task'/>")
        << MessageList{};
    // The first interaction is good and the second fails the load. The row is there for the last
    // check in failures, which must not find "ok" left in the meta-model.
    QTest::newRow("bad interaction after a filed one")
        << withInteractions(allInteractionAttributes, "<interaction name='ok' subject='task'/><interaction name='bad' subject='Task'/>")
        << MessageList{};
    // The same idea across two bindings: the first is complete, with an interaction of its own,
    // and the second lacks its language.
    QTest::newRow("bad binding after a good one")
        << withBinding("<language_templates displayText='C' language='C'><interactions " + allInteractionAttributes
                       + "><interaction name='ok' subject='task'/></interactions></language_templates>"
                         "<language_templates displayText='Ada'/>")
        << MessageList{{QtCriticalMsg, "<language_templates> misses attribute language"}};
    QTest::newRow("component without name attribute") << "<component name='c'><attribute name='size'/></component>"
        << MessageList{{QtWarningMsg, "Entity c doesn`t contain Name attribute"}};
    // Components take fewer children than entities: functions and conversion templates, which are
    // fine in an entity, make a component fail.
    QTest::newRow("component with a function") << "<component name='c'>" + name + "<function name='f'/></component>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute function"}};
    QTest::newRow("component with conversion templates") << "<component name='c'>" + name + "<conversion_templates/></component>"
        << MessageList{{QtWarningMsg, "Unknown entity attribute conversion_templates"}};
}

void TestPXMetaEntity::failures()
{
    QFETCH(QString, xml);
    QFETCH(MessageList, messages);
    // Expected messages must be announced before the load that logs them, and one that does not
    // arrive fails the test.
    for (const Message &message : messages)
        QTest::ignoreMessage(message.first, qUtf8Printable(message.second));
    QVERIFY(load(xml, false));
    // The loader discards a failed definition; no interaction of it may remain.
    m_entity.reset();
    // The meta-model is still alive here and the entity is gone, so an entry left in the table
    // would point to a destroyed record.
    QVERIFY(m_metamodel->interactions.isEmpty());
}

void TestPXMetaEntity::componentVersion_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("define");
    // A version without a define gets "0x0" as its define.
    QTest::newRow("version without define") << "version='2'" << true << "2" << "0x0";
    QTest::newRow("version with define") << "version='2' versionDefine='0x2'" << true << "2" << "0x2";
    // A define counts only together with a version. Alone it is dropped, and both texts come back
    // empty.
    QTest::newRow("define without version") << "versionDefine='0x2'" << false << "" << "";
}

void TestPXMetaEntity::componentVersion()
{
    QFETCH(QString, attributes);
    QFETCH(bool, hasVersion);
    QFETCH(QString, version);
    QFETCH(QString, define);
    // The cast is valid because load creates a PXMetaComponent for a component root. If the load
    // went wrong, the null pointer stays null through the cast and the next check stops the test.
    auto *component = static_cast<PXMetaComponent *>(
        load("<component name='Trace' " + attributes + "><attribute name='name'/></component>"));
    QVERIFY(component);
    QCOMPARE(component->type(), QString("Trace"));
    QCOMPARE(component->hasVersion(), hasVersion);
    QCOMPARE(component->componentVersion(), version);
    QCOMPARE(component->versionDefine(), define);
    QVERIFY(!component->isMetaEntity());
}

void TestPXMetaEntity::componentCodeTemplates()
{
    // The code element without a name causes this message, yet the load succeeds and the template
    // is kept under the empty name.
    QTest::ignoreMessage(QtCriticalMsg, "Missing mandatory fields in template\n");
    std::unique_ptr<PXMetaComponent> component;
    {
        // The document lives only inside this block. The template elements examined afterwards
        // must therefore stay usable once the document they were read from is gone.
        QDomDocument document;
        document.setContent(QString(
            "<component name='Trace'><attribute name='name'/>"
            "<code name='init'>first</code><code name='init'><task name='%name%_T'><priority value='1'/></task>tail</code>"
            "<code>anonymous</code></component>"));
        component = std::make_unique<PXMetaComponent>(m_metamodel.get());
        QVERIFY(component->load(document.documentElement()));
    }
    // Three code elements leave two templates: the second "init" replaces the first, and the
    // unnamed one is stored beside it.
    QCOMPARE(component->templates().size(), 2);
    const PXMetaComponentTemplate *init = component->templates().value("init");
    // The %name% placeholder is still in place, so loading does not fill it in.
    QCOMPARE(init->element.firstChildElement("task").attribute("name"), QString("%name%_T"));
    QCOMPARE(init->element.firstChildElement("task").firstChildElement().attribute("value"), QString("1"));
    QCOMPARE(init->element.lastChild().toText().data(), QString("tail"));
    QCOMPARE(component->templates().value("")->element.text(), QString("anonymous"));
}

// No test here creates a widget, so a core application is enough. A test that needs widgets would
// require the full QTEST_MAIN.
QTEST_GUILESS_MAIN(TestPXMetaEntity)
#include "tst_PXMetaEntity.moc"
