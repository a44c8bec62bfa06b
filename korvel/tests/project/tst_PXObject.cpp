/*
 * Exercises PXObject and its property classes through their public calls, then the widgets those
 * properties create for editing. The object tests fill a RegistryObject with properties and watch
 * its updated signal, its display list and its validity. The property tests build properties
 * directly and give them the object only as owner. The editor tests follow one path: createEditor
 * connects a widget to a counting slot, setEditorData loads the property into it, and editorValue
 * reads back the text to commit. Each test builds its own objects, so the tests can run in any
 * order.
 */
#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "project/editors/PathEditor.h"
#include "project/PXProperty.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// QtTest runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot it is named after, which then runs once per row.
class TestPXObject : public QObject
{
    Q_OBJECT

private slots:
    void setValueEmitsUpdatedOnlyOnChange();
    void setValueWithEmptyOnNullValueChangesNothing();
    void hiddenPropertyIsReachableButNotDisplayed();
    void displayOrder_data();
    void displayOrder();
    void objectWithoutPropertiesIsValid();
    void objectIsInvalidWhenOnePropertyIs();
    void copiedPropertiesAreDistinct();
    void updateSlotEmitsUpdated();

    void propertyValidity_data();
    void propertyValidity();
    void referenceBecomesValidOnceCandidateExists();
    void uniqueValuesShareOneRegistry();
    void uniquePropertyRefusesItsOwnValue();
    void uniqueCloneWorksOnACopyOfTheRegistry();
    void cloneValueIsIndependent();

    void stringEditorValidatesAndSignals();
    void intEditorKeepsBoundsAndCommitsCleanText();
    void enumEditorOffersAllowedValues();
    void referenceEditorOffersCandidates();
    void pathEditorsCommitTheirSeparators();
    void pathEditorsBrowse_data();
    void pathEditorsBrowse();
};

void TestPXObject::setValueEmitsUpdatedOnlyOnChange()
{
    RegistryObject object;
    object.addProperty("name", new PXStringProperty(&object, "a", QRegExp(".*"), false));
    QSignalSpy spy(&object, &PXObject::updated);
    object.setValue("name", "a");
    QCOMPARE(spy.count(), 0);

    QString seenInSignal;
    // Reads the value back from inside the signal handler. Seeing "b" there proves the new value
    // is stored before updated goes out, so listeners may query the object at once.
    connect(&object, &PXObject::updated, [&] { seenInSignal = object.value("name"); });
    object.setValue("name", "b");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seenInSignal, QString("b"));
}

// A null QString compares equal to an empty one, so setting "" over null counts as no change. The
// closing isNull check matters because a plain comparison could not tell whether null had been
// replaced by "".
void TestPXObject::setValueWithEmptyOnNullValueChangesNothing()
{
    RegistryObject object;
    object.addProperty("entry", new PXEntryPointProperty(&object, QString(), nullptr));
    QVERIFY(object.value("entry").isNull());
    QSignalSpy spy(&object, &PXObject::updated);
    object.setValue("entry", "");
    QCOMPARE(spy.count(), 0);
    QVERIFY(object.value("entry").isNull());
}

void TestPXObject::hiddenPropertyIsReachableButNotDisplayed()
{
    RegistryObject object;
    object.addProperty("secret", new PXStringProperty(&object, "x", QRegExp(".*"), true));
    object.addProperty("shown", new PXStringProperty(&object, "y", QRegExp(".*"), false));
    QVERIFY(object.property("secret"));
    QCOMPARE(object.value("secret"), QString("x"));
    object.setValue("secret", "z");
    QCOMPARE(object.value("secret"), QString("z"));
    // The last constructor argument hides a property from propertyList only; lookup, reading and
    // writing by name still work.
    QCOMPARE(object.propertyList().size(), 1);
    QCOMPARE(object.propertyList().first().first, QString("shown"));
    // An unknown name yields a null property and a null string rather than an error.
    QVERIFY(!object.property("missing"));
    QVERIFY(object.value("missing").isNull());
}

// The rows fix these rules: node and memoryGroup lead whatever the order says, and the order's
// names follow. Names that are absent or hidden are dropped, repeats are kept, and a visible
// property the order omits is not listed, as "name" is missing from the third row's result.
void TestPXObject::displayOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("leading names first") << QStringList{"name", "type"}
                                         << QStringList{"node", "memoryGroup", "name", "type"};
    QTest::newRow("missing name skipped") << QStringList{"type", "absent", "name"}
                                          << QStringList{"node", "memoryGroup", "type", "name"};
    QTest::newRow("hidden other name skipped") << QStringList{"type", "secret"}
                                               << QStringList{"node", "memoryGroup", "type"};
    QTest::newRow("name given twice listed twice") << QStringList{"name", "name"}
                                                   << QStringList{"node", "memoryGroup", "name", "name"};
    // The leading node uses up one mention only. From node, node, type the second node therefore
    // stays in the ordered part, giving node, memoryGroup, node, type.
    QTest::newRow("leading name given once more") << QStringList{"node", "node", "type"}
                                                  << QStringList{"node", "memoryGroup", "node", "type"};
}

void TestPXObject::displayOrder()
{
    QFETCH(QStringList, order);
    QFETCH(QStringList, expected);
    RegistryObject object;
    // Properties are added in an order that matches no expected list, so insertion order alone
    // cannot pass.
    object.addProperty("type", new PXStringProperty(&object, "t", QRegExp(".*"), false));
    object.addProperty("name", new PXStringProperty(&object, "n", QRegExp(".*"), false));
    object.addProperty("node", new PXStringProperty(&object, "", QRegExp(".*"), false));
    // Hidden like "secret", yet expected in every row: being a leading name outweighs the hidden
    // flag.
    object.addProperty("memoryGroup", new PXStringProperty(&object, "", QRegExp(".*"), true));
    object.addProperty("secret", new PXStringProperty(&object, "", QRegExp(".*"), true));
    object.setPropertyOrder(order);
    QStringList shown;
    for (const auto &entry : object.propertyList())
        shown << entry.first;
    QCOMPARE(shown, expected);
}

void TestPXObject::objectWithoutPropertiesIsValid()
{
    RegistryObject object;
    QVERIFY(object.isValid());
}

void TestPXObject::objectIsInvalidWhenOnePropertyIs()
{
    RegistryObject object;
    object.addProperty("a", new PXStringProperty(&object, "1", QRegExp("[0-9]+"), false));
    object.addProperty("b", new PXStringProperty(&object, "x", QRegExp("[0-9]+"), false));
    QVERIFY(!object.isValid());
    // isValidValue judges a candidate without storing it, so the object stays invalid until
    // setValue replaces "x". For an unknown name it answers false whatever the candidate is.
    QVERIFY(object.isValidValue("b", "7"));
    QVERIFY(!object.isValidValue("b", "y"));
    QVERIFY(!object.isValidValue("absent", "7"));
    object.setValue("b", "2");
    QVERIFY(object.isValid());
}

void TestPXObject::copiedPropertiesAreDistinct()
{
    QObject parent;
    RegistryObject source(&parent);
    source.addProperty("name", new PXStringProperty(&source, "a", QRegExp(".*"), false));
    source.addProperty("secret", new PXStringProperty(&source, "s", QRegExp(".*"), true));
    RegistryObject target;
    source.copyProperties(&target);
    // Copying properties also gives the target the source's parent. The target is a local
    // variable, so it is detached again and its lifetime rests on this scope alone.
    QCOMPARE(target.parent(), &parent);
    target.setParent(nullptr);
    QVERIFY(target.property("name") != source.property("name"));
    // Each copy must name the target as owner, not the source it came from.
    QCOMPARE(target.property("name")->owner(), &target);
    target.setValue("name", "b");
    QCOMPARE(source.value("name"), QString("a"));
    QCOMPARE(target.value("secret"), QString("s"));
    // One entry out of two properties shows that the hidden flag was copied along with the value.
    QCOMPARE(target.propertyList().size(), 1);
}

// Calling update announces a change even though no value differs, unlike setValue, which stays
// silent then.
void TestPXObject::updateSlotEmitsUpdated()
{
    RegistryObject object;
    object.addProperty("name", new PXStringProperty(&object, "a", QRegExp(".*"), false));
    QSignalSpy spy(&object, &PXObject::updated);
    object.update();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(object.value("name"), QString("a"));
}

using PropertyFactory = std::function<PXAbstractProperty *(PXObject *)>;
// Lets QVariant carry the factory, which addColumn and QFETCH need for a column of this type.
Q_DECLARE_METATYPE(PropertyFactory)

void TestPXObject::propertyValidity_data()
{
    QTest::addColumn<PropertyFactory>("make");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("valid");
    // Rows hold factories instead of finished properties because a property needs its owner, and
    // that object exists only once the test function runs.
    const PropertyFactory digits = [](PXObject *o) { return new PXStringProperty(o, "1", QRegExp("[0-9]+"), false); };
    const PropertyFactory anything = [](PXObject *o) { return new PXStringProperty(o, "", QRegExp(".*"), false); };
    const PropertyFactory integer = [](PXObject *o) { return new PXIntProperty(o, "0", 0, 65535); };
    const PropertyFactory choice = [](PXObject *o) { return new PXEnumProperty(o, "a", {"a", "", "c"}); };
    QTest::newRow("regexp matches whole text") << digits << "12" << true;
    QTest::newRow("regexp refuses partial match") << digits << "12a" << false;
    QTest::newRow("regexp refuses empty text") << digits << "" << false;
    QTest::newRow("any-text regexp takes text") << anything << "x y" << true;
    QTest::newRow("any-text regexp takes empty") << anything << "" << true;
    // Bounds do not take part in validity: 70000 passes with a range of 0 to 65535, since only
    // being an integer counts. The range is applied by the spin box editor.
    QTest::newRow("integer beyond bounds") << integer << "70000" << true;
    QTest::newRow("integer negative") << integer << "-3" << true;
    QTest::newRow("integer empty") << integer << "" << false;
    QTest::newRow("integer not a number") << integer << "12a" << false;
    QTest::newRow("enum allowed value") << choice << "c" << true;
    QTest::newRow("enum empty entry") << choice << "" << true;
    QTest::newRow("enum case differs") << choice << "A" << false;
    QTest::newRow("enum unknown") << choice << "b" << false;
}

void TestPXObject::propertyValidity()
{
    QFETCH(PropertyFactory, make);
    QFETCH(QString, candidate);
    QFETCH(bool, valid);
    RegistryObject object;
    // The property is never added to the object, so the test must delete it. Being declared after
    // its owner, it is destroyed first.
    std::unique_ptr<PXAbstractProperty> property(make(&object));
    QCOMPARE(property->isValid(candidate), valid);
    // setValue stores refused text too. With "12a" the digits property moves from a valid "1" to
    // an invalid state; had the value been rejected, isValid() would still return true.
    property->setValue(candidate);
    QCOMPARE(property->isValid(), valid);
}

// The reference keeps a name, and validity depends on what the provider holds at the time of the
// call. "Monitor" turns valid once added, without touching the property.
void TestPXObject::referenceBecomesValidOnceCandidateExists()
{
    RegistryObject object;
    NamedProvider provider;
    provider.add("Gateway");
    PXReferenceProperty reference(&object, &provider, "Monitor");
    QCOMPARE(reference.typeName(), QString("abstract_reference"));
    QCOMPARE(reference.value(), QString("Monitor"));
    QVERIFY(!reference.isValid());
    QVERIFY(reference.isValid("Gateway"));
    provider.add("Monitor");
    QVERIFY(reference.isValid());
    QVERIFY(reference.referencedObject());
}

void TestPXObject::uniqueValuesShareOneRegistry()
{
    RegistryObject object;
    // Declared before the properties that hold its address, so it outlives them.
    QSet<QString> registry;
    PXUniqueProperty first(&object, &registry, new PXStringProperty(&object, "x", QRegExp(".*"), false));
    PXUniqueProperty second(&object, &registry, new PXStringProperty(&object, "x", QRegExp(".*"), false));
    QVERIFY(first.isUnique());
    QVERIFY(first.isValid());
    // The first property entered "x" in the registry, so the second finds it taken and is invalid
    // although its pattern accepts it.
    QVERIFY(!second.isUnique());
    QVERIFY(!second.isValid());

    first.setValue("y");
    QVERIFY(!registry.contains("x"));
    // Freeing "x" does not promote the second property by itself. It claims the value only when
    // set again, even though the text is the same.
    QVERIFY(!second.isUnique());
    second.setValue("x");
    QVERIFY(second.isUnique());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(registry, (QSet<QString>{"x", "y"}));
}

void TestPXObject::uniquePropertyRefusesItsOwnValue()
{
    RegistryObject object;
    QSet<QString> registry;
    PXUniqueProperty unique(&object, &registry, new PXStringProperty(&object, "x", QRegExp("[a-z]"), false));
    // With an argument, isValid asks whether the candidate is still free, and the property's own
    // "x" is not. "Z" is free but fails the wrapped property's pattern.
    QVERIFY(!unique.isValid("x"));
    QVERIFY(unique.isValid("z"));
    QVERIFY(!unique.isValid("Z"));
    QCOMPARE(unique.typeName(), QString());
}

void TestPXObject::uniqueCloneWorksOnACopyOfTheRegistry()
{
    RegistryObject object;
    QSet<QString> registry;
    PXUniqueProperty unique(&object, &registry, new PXStringProperty(&object, "x", QRegExp(".*"), false));
    std::unique_ptr<PXAbstractProperty> copy(unique.clone());
    copy->setValue("w");
    QCOMPARE(copy->value(), QString("w"));
    QCOMPARE(unique.value(), QString("x"));
    // Had the clone shared the registry, setting "w" would have changed this set.
    QCOMPARE(registry, QSet<QString>{"x"});
}

void TestPXObject::cloneValueIsIndependent()
{
    RegistryObject object;
    PXEnumProperty original(&object, "a", {"a", "b"});
    std::unique_ptr<PXAbstractProperty> copy(original.clone());
    copy->setValue("b");
    QCOMPARE(original.value(), QString("a"));
    QCOMPARE(copy->typeName(), QString("enum"));
}

void TestPXObject::stringEditorValidatesAndSignals()
{
    RegistryObject object;
    SyncCounter counter;
    QWidget parent;
    PXStringProperty property(&object, "42", QRegExp("[0-9]+"), false);
    QWidget *editor = property.createEditor(&parent, &counter, SLOT(sync()));
    QCOMPARE(editor->parent(), &parent);
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    QVERIFY(lineEdit && lineEdit->validator());
    property.setEditorData(editor);
    QCOMPARE(lineEdit->text(), QString("42"));
    // Loading the editor already triggers the slot; how often is left open.
    QVERIFY(counter.count >= 1);
    lineEdit->setText("7");
    QCOMPARE(property.editorValue(editor), QString("7"));
}

void TestPXObject::intEditorKeepsBoundsAndCommitsCleanText()
{
    RegistryObject object;
    SyncCounter counter;
    QWidget parent;
    PXIntProperty property(&object, "12a", 3, 9);
    auto *spinBox = qobject_cast<QSpinBox *>(property.createEditor(&parent, &counter, SLOT(sync())));
    QVERIFY(spinBox);
    QCOMPARE(spinBox->minimum(), 3);
    QCOMPARE(spinBox->maximum(), 9);
    spinBox->setValue(5);
    // Exactly one call means that building the editor with the range 3 to 9 did not trigger the
    // slot, only the change to 5 did.
    QCOMPARE(counter.count, 1);
    // With the suffix the box displays "5 ms"; the committed value must be the bare number.
    spinBox->setSuffix(" ms");
    QCOMPARE(property.editorValue(spinBox), QString("5"));
}

void TestPXObject::enumEditorOffersAllowedValues()
{
    RegistryObject object;
    SyncCounter counter;
    QWidget parent;
    PXEnumProperty property(&object, "b", {"a", "b"});
    auto *comboBox = qobject_cast<QComboBox *>(property.createEditor(&parent, &counter, SLOT(sync())));
    QVERIFY(comboBox);
    QCOMPARE(comboBox->count(), 2);
    property.setEditorData(comboBox);
    QCOMPARE(property.editorValue(comboBox), QString("b"));
    property.setValue("zz");
    property.setEditorData(comboBox);
    // A value outside the allowed list selects nothing instead of falling back to the first entry.
    QCOMPARE(comboBox->currentIndex(), -1);
    // Qt emits activated only for user choices, so the test emits it by hand. The count of 1 also
    // shows that the two loads above did not trigger the slot.
    emit comboBox->activated(0);
    QCOMPARE(counter.count, 1);
}

void TestPXObject::referenceEditorOffersCandidates()
{
    RegistryObject object;
    SyncCounter counter;
    QWidget parent;
    NamedProvider provider;
    provider.add("Gateway");
    provider.add("Monitor");
    PXReferenceProperty property(&object, &provider, "Monitor");
    auto *comboBox = qobject_cast<QComboBox *>(property.createEditor(&parent, &counter, SLOT(sync())));
    QVERIFY(comboBox);
    property.setEditorData(comboBox);
    // "Monitor" was added second, so a box merely resting on its first entry would fail here.
    QCOMPARE(comboBox->currentText(), QString("Monitor"));
}

void TestPXObject::pathEditorsCommitTheirSeparators()
{
    RegistryObject object;
    SyncCounter counter;
    QWidget parent;
    PXFilePathProperty file(&object, "C:\\tools\\gcc", QRegExp(".*"));
    // A file path is converted to forward slashes on construction and again on commit, whereas the
    // directory property below commits its backslashes as they were.
    QCOMPARE(file.value(), QString("C:/tools/gcc"));
    QCOMPARE(file.typeName(), QString("file_path"));
    auto *fileEditor = qobject_cast<FilePathEditor *>(file.createEditor(&parent, &counter, SLOT(sync())));
    QVERIFY(fileEditor);
    fileEditor->setValue("a\\b\\c.c");
    QCOMPARE(counter.count, 1);
    QCOMPARE(file.editorValue(fileEditor), QString("a/b/c.c"));

    PXDirPathProperty dir(&object, "x\\y", QRegExp(".*"));
    auto *dirEditor = qobject_cast<DirPathEditor *>(dir.createEditor(&parent, &counter, SLOT(sync())));
    QVERIFY(dirEditor);
    dir.setEditorData(dirEditor);
    QCOMPARE(dir.editorValue(dirEditor), QString("x\\y"));
}

void TestPXObject::pathEditorsBrowse_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("editorGoes");
    // The expected request up to the starting path, which the test appends: "file|Chose file|"
    // becomes "file|Chose file|/opt/rtos".
    QTest::addColumn<QString>("asked");
    QTest::newRow("file chosen") << false << true << false << "file|Chose file|";
    QTest::newRow("file cancelled") << false << false << false << "file|Chose file|";
    QTest::newRow("folder chosen") << true << true << false << "folder|Chose directory|";
    QTest::newRow("folder cancelled") << true << false << false << "folder|Chose directory|";
    QTest::newRow("file chosen, editor gone meanwhile") << false << true << true << "file|Chose file|";
    QTest::newRow("folder chosen, editor gone meanwhile") << true << true << true << "folder|Chose directory|";
}

// The browse button asks through the prompt, starting at the path shown. An
// item view may destroy the editor while the file dialog is open (its focus
// left the editor): the choice then goes nowhere.
void TestPXObject::pathEditorsBrowse()
{
    QFETCH(bool, directory);
    QFETCH(bool, chosen);
    QFETCH(bool, editorGoes);
    QFETCH(QString, asked);
    const QString start = QStringLiteral("/opt/rtos");
    const QString target = QStringLiteral("/opt/rtos/sub/main.c");
    // Nothing hands the recorder to the editor; it only has to exist before the click. With no
    // choices queued it acts as a cancelled dialog.
    PromptRecorder prompt;
    if (chosen)
        prompt.choices << target;
    QWidget parent;
    PathEditor *editor = directory ? static_cast<PathEditor *>(new DirPathEditor(&parent))
                                   : static_cast<PathEditor *>(new FilePathEditor(&parent));
    editor->setValue(start);
    // Created after setValue so that loading the starting path is not counted.
    QSignalSpy synced(editor, &PathEditor::sync);
    // Turns null when the editor is destroyed, which the raw pointer cannot show.
    QPointer<PathEditor> shown(editor);
    if (editorGoes) {
        prompt.whileAsked = [editor](const QString &) {
            editor->deleteLater();
            // deleteLater alone would wait for the event loop. Sending the deferred deletes here
            // destroys the editor while its click handler is still waiting for the prompt.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
    }
    editor->findChild<QToolButton *>()->click();
    QCOMPARE(prompt.calls, QStringList{asked + start});
    QCOMPARE(shown.isNull(), editorGoes);
    // The raw editor pointer dangles from here on in these rows, so nothing below may run.
    if (editorGoes)
        return;
    // A choice is shown with the platform's separators and syncs once; cancelling leaves the path
    // alone and stays silent.
    QCOMPARE(editor->value(), chosen ? QDir::toNativeSeparators(target) : start);
    QCOMPARE(synced.size(), chosen ? 1 : 0);
}

// Supplies a main that creates the application object the widget tests need.
QTEST_MAIN(TestPXObject)
#include "tst_PXObject.moc"
