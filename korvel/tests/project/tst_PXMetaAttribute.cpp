/*
 * Checks that meta-attributes read from XML definitions create properties with the right value,
 * type, owner and hidden flag, and that the properties judge candidates by the definition's rules.
 * The table-driven tests carry a kind and an XML snippet per row, turn them into a meta-attribute
 * with metaAttributeFor, and ask it for a property of a RegistryObject. Further tests cover
 * integer bounds in the editor widget, the texts of entry points, reading a property from an
 * element, looking up a reference, and names that must be unique across owners sharing one
 * registry. Owners are declared before their properties, so they are destroyed after them.
 */
#include "ModelTestSupport.h"
#include "project/PXMetaAttribute.h"

#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// A kind that is not listed falls through to the entry point class. A mistyped kind is caught by
// the type name check in createdProperty, while validity has no such check.
std::unique_ptr<PXAbstractMetaAttribute> metaAttributeFor(const QString &kind, const QDomElement &element)
{
    if (kind == "string")
        return std::make_unique<PXStringMetaAttribute>(element);
    if (kind == "file_path")
        return std::make_unique<PXFilePathMetaAttribute>(element);
    if (kind == "dir_path")
        return std::make_unique<PXDirPathMetaAttribute>(element);
    if (kind == "int")
        return std::make_unique<PXIntMetaAttribute>(element);
    if (kind == "enum")
        return std::make_unique<PXEnumMetaAttribute>(element);
    return std::make_unique<PXEntryPointMetaAttribute>(element);
}

} // namespace

class TestPXMetaAttribute : public QObject
{
    Q_OBJECT

private slots:
    void createdProperty_data();
    void createdProperty();
    void validity_data();
    void validity();
    void integerBoundsLimitTheSpinBox_data();
    void integerBoundsLimitTheSpinBox();
    void entryPointDefaults();
    void entryPointFields();
    void propertyFromElement();
    void referenceAttributeLooksTheValueUp();
    void uniqueAttributeSharesTheOwnersRegistry();
};

void TestPXMetaAttribute::createdProperty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<bool>("expectedNull");
    QTest::addColumn<bool>("expectedHidden");
    QTest::addColumn<QString>("expectedType");
    // A null value means "not given" and may bring in the default, whereas an empty string is a
    // given value and is kept. The first two rows differ in nothing else.
    const QString null;
    QTest::newRow("string null takes default") << "string" << "<a defaultValue='d'/>" << null << "d" << false << false << "string";
    QTest::newRow("string empty stays empty") << "string" << "<a defaultValue='d'/>" << "" << "" << false << false << "string";
    // A null and an empty QString compare equal, so the separate null column is what tells this
    // result from an empty value.
    QTest::newRow("string without default") << "string" << "<a/>" << null << "" << true << false << "string";
    QTest::newRow("hidden TRUE") << "string" << "<a hidden='TRUE'/>" << "v" << "v" << false << true << "string";
    // The word "true" in whatever case hides a property; "yes" does not.
    QTest::newRow("hidden yes") << "string" << "<a hidden='yes'/>" << "v" << "v" << false << false << "string";
    // File paths turn backslashes into slashes and ignore the hidden flag. The next row shows that
    // directory paths keep their backslashes.
    QTest::newRow("file path slashes") << "file_path" << "<a hidden='true'/>" << "a\\b" << "a/b" << false << false << "file_path";
    QTest::newRow("dir path keeps backslashes") << "dir_path" << "<a defaultValue='c:\\x'/>" << null << "c:\\x" << false << false << "dir_path";
    QTest::newRow("int null takes default") << "int" << "<a defaultValue='7'/>" << null << "7" << false << false << "int";
    QTest::newRow("enum null takes default") << "enum" << "<a values='x:y' defaultValue='y'/>" << null << "y" << false << false << "enum";
    // Unlike the other kinds with a default here, an entry point does not take it for a null
    // value: the property stays null although the definition says main.
    QTest::newRow("entry point null stays null") << "entry_point" << "<f name='e' defaultValue='main'/>" << null << "" << true << false << "entry_point";
    QTest::newRow("entry point value") << "entry_point" << "<f name='e'/>" << "body" << "body" << false << false << "entry_point";
}

void TestPXMetaAttribute::createdProperty()
{
    QFETCH(QString, kind);
    QFETCH(QString, definition);
    QFETCH(QString, value);
    QFETCH(QString, expectedValue);
    QFETCH(bool, expectedNull);
    QFETCH(bool, expectedHidden);
    QFETCH(QString, expectedType);
    RegistryObject owner;
    auto meta = metaAttributeFor(kind, elementOf(definition));
    QCOMPARE(meta->typeName(), kind);
    // The caller owns the property that createProperty returns, hence the smart pointer.
    std::unique_ptr<PXAbstractProperty> property(meta->createProperty(&owner, value));
    QCOMPARE(property->value(), expectedValue);
    QCOMPARE(property->value().isNull(), expectedNull);
    QCOMPARE(property->isHidden(), expectedHidden);
    QCOMPARE(property->typeName(), expectedType);
    QCOMPARE(property->owner(), &owner);
}

void TestPXMetaAttribute::validity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("valid");
    QTest::newRow("no regexp takes anything") << "string" << "<a/>" << "any text!" << true;
    // The expression has to match the whole candidate: "abc" alone would pass, but the trailing
    // digit makes "abc1" fail.
    QTest::newRow("regexp whole match") << "string" << "<a regexp='[a-z]+'/>" << "abc1" << false;
    QTest::newRow("enum a") << "enum" << "<a values='a:b::c'/>" << "a" << true;
    // The list a:b::c has four parts, a, b, an empty one and c, so the empty string is among the
    // permitted values.
    QTest::newRow("enum empty part") << "enum" << "<a values='a:b::c'/>" << "" << true;
    QTest::newRow("enum c") << "enum" << "<a values='a:b::c'/>" << "c" << true;
    QTest::newRow("enum other") << "enum" << "<a values='a:b::c'/>" << "d" << false;
    // A missing values attribute acts like a list with one empty part: empty text passes and
    // everything else is refused, as the next row shows for "a".
    QTest::newRow("enum without values takes empty") << "enum" << "<a/>" << "" << true;
    QTest::newRow("enum without values refuses text") << "enum" << "<a/>" << "a" << false;
}

void TestPXMetaAttribute::validity()
{
    QFETCH(QString, kind);
    QFETCH(QString, definition);
    QFETCH(QString, candidate);
    QFETCH(bool, valid);
    RegistryObject owner;
    auto meta = metaAttributeFor(kind, elementOf(definition));
    // The property starts from a null value; the candidate is passed to isValid directly instead
    // of being assigned first.
    std::unique_ptr<PXAbstractProperty> property(meta->createProperty(&owner, QString()));
    QCOMPARE(property->isValid(candidate), valid);
}

void TestPXMetaAttribute::integerBoundsLimitTheSpinBox_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("no bounds") << "<a/>" << 0 << 65535;
    // A bound that is not a number falls back to its own default without touching the other, so
    // min='abc' max='90' gives 0 to 90.
    QTest::newRow("min not a number") << "<a min='abc' max='90'/>" << 0 << 90;
    QTest::newRow("negative bounds") << "<a min='-5' max='-1'/>" << -5 << -1;
}

void TestPXMetaAttribute::integerBoundsLimitTheSpinBox()
{
    QFETCH(QString, definition);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    RegistryObject owner;
    PXIntMetaAttribute meta(elementOf(definition));
    QCOMPARE(meta.minimum(), minimum);
    QCOMPARE(meta.maximum(), maximum);
    std::unique_ptr<PXAbstractProperty> property(meta.createProperty(&owner, "1"));
    QWidget parent;
    // The cast gives null when the editor is some other widget class, and the next check then
    // stops the test before the pointer is used.
    auto *spinBox = qobject_cast<QSpinBox *>(property->createEditor(&parent, &parent, SLOT(update())));
    QVERIFY(spinBox);
    QCOMPARE(spinBox->minimum(), minimum);
    QCOMPARE(spinBox->maximum(), maximum);
}

// With just a name given, the display name and file template type repeat it, and the wizard texts
// come out as "New Entrypoint" and "Enter entrypoint". The default value is empty but deliberately
// not null, so callers can tell it from a missing string.
void TestPXMetaAttribute::entryPointDefaults()
{
    PXEntryPointMetaAttribute meta(elementOf("<function name='entrypoint'/>"));
    QCOMPARE(meta.name(), QString("entrypoint"));
    QCOMPARE(meta.displayName(), QString("entrypoint"));
    QCOMPARE(meta.fileTemplateType(), QString("entrypoint"));
    QCOMPARE(meta.wizardTitle(), QString("New Entrypoint"));
    QCOMPARE(meta.wizardSubTitle(), QString("Enter entrypoint"));
    QVERIFY(meta.defaultValue().isEmpty());
    QVERIFY(!meta.defaultValue().isNull());
}

void TestPXMetaAttribute::entryPointFields()
{
    PXEntryPointMetaAttribute meta(elementOf(
        "<function name='isr_body' displayName='Handler' fileTemplateType='isr_body' "
        "wizardTitle='T' wizardSubTitle='S' defaultValue='none'/>"));
    QCOMPARE(meta.displayName(), QString("Handler"));
    QCOMPARE(meta.fileTemplateType(), QString("isr_body"));
    QCOMPARE(meta.wizardTitle(), QString("T"));
    QCOMPARE(meta.wizardSubTitle(), QString("S"));
    QCOMPARE(meta.defaultValue(), QString("none"));
    RegistryObject owner;
    std::unique_ptr<PXAbstractProperty> property(meta.createProperty(&owner, "x"));
    // The property points back to the very meta-attribute that made it, so the meta-attribute must
    // outlive the property.
    QCOMPARE(static_cast<PXEntryPointProperty *>(property.get())->metaAttribute(), &meta);
}

void TestPXMetaAttribute::propertyFromElement()
{
    RegistryObject owner;
    PXIntMetaAttribute meta(elementOf("<a defaultValue='9'/>"));
    std::unique_ptr<PXAbstractProperty> five(meta.createPropertyFromElement(&owner, elementOf("<priority value='5'/>")));
    QCOMPARE(five->value(), QString("5"));
    // An element without a value attribute counts as "not given" and yields the default 9, and so
    // does the null element below.
    std::unique_ptr<PXAbstractProperty> fallback(meta.createPropertyFromElement(&owner, elementOf("<priority/>")));
    QCOMPARE(fallback->value(), QString("9"));
    std::unique_ptr<PXAbstractProperty> none(meta.createPropertyFromElement(&owner, QDomElement()));
    QCOMPARE(none->value(), QString("9"));
}

void TestPXMetaAttribute::referenceAttributeLooksTheValueUp()
{
    RegistryObject owner;
    NamedProvider nodes;
    nodes.add("Gateway");
    PXReferenceMetaAttribute meta(&nodes);
    QCOMPARE(meta.typeName(), QString("reference"));
    std::unique_ptr<PXAbstractProperty> property(meta.createProperty(&owner, "Gateway"));
    // The comparison is by address: the property must resolve to the same object that the provider
    // returns for that name.
    QCOMPARE(static_cast<PXReferenceProperty *>(property.get())->referencedObject(), nodes.lookup("Gateway"));
    QVERIFY(property->isValid());
}

void TestPXMetaAttribute::uniqueAttributeSharesTheOwnersRegistry()
{
    // The outer key is the name of a registry and the set holds the values taken in it. Both
    // objects point to this one hash, so it is declared first and outlives them.
    QHash<QString, QSet<QString>> registries;
    RegistryObject first(nullptr, &registries);
    RegistryObject second(nullptr, &registries);
    PXUniqueMetaAttribute meta("entityName", new PXStringMetaAttribute(elementOf("<a defaultValue='T'/>")));
    QCOMPARE(meta.typeName(), QString("unique"));
    // The order decides the outcome: the first object claims Sampler, the second then finds it
    // taken and is invalid, and the set still holds one entry.
    first.addProperty("name", meta.createProperty(&first, "Sampler"));
    second.addProperty("name", meta.createProperty(&second, "Sampler"));
    QVERIFY(first.isValid());
    QVERIFY(!second.isValid());
    QCOMPARE(registries.value("entityName"), QSet<QString>{"Sampler"});
    // The null value passes through the unique wrapper to the string attribute inside, whose
    // default T is used.
    std::unique_ptr<PXAbstractProperty> byDefault(meta.createProperty(&first, QString()));
    QCOMPARE(byDefault->value(), QString("T"));
}

// The spin box test creates widgets, so this main has to set up an application with widget
// support.
QTEST_MAIN(TestPXMetaAttribute)
#include "tst_PXMetaAttribute.moc"
