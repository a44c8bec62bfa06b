#include "PropertyTestSupport.h"
#include "project/KDNodeGroup.h"
#include "view/Properties/PropertyListModel.h"

#include <QFileInfo>
#include <QUndoStack>
#include <QtTest>

namespace {

// An identifier of the length given.
QString nameOf(int length)
{
    return QStringLiteral("N") + QString(length - 1, QLatin1Char('x'));
}

} // namespace

// Names that become part of file names, edited as in the Properties dock: a
// name is taken while the longest file name made from it fits the 255 bytes of
// a file name, and is refused otherwise, with a message told once the edit has
// been settled.
class TestNameLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void longestFileNameDecides_data();
    void longestFileNameDecides();

private:
    PXObject *object(const QString &name) const;

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<PropertyTreeView> m_tree;
};

void TestNameLimits::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(systemWithGroup()));
    m_tree = std::make_unique<PropertyTreeView>(PropertyTreeView::RevertInvalidEdits, nullptr);
    m_tree->show();
    QApplication::setActiveWindow(m_tree.get());
    QVERIFY(QTest::qWaitForWindowActive(m_tree.get()));
}

void TestNameLimits::cleanup()
{
    m_tree.reset();
    m_fixture.reset();
}

PXObject *TestNameLimits::object(const QString &name) const
{
    PXSystem *system = m_fixture->system;
    if (PXNode *node = system->node(name))
        return node;
    if (PXEntity *entity = system->entity(name))
        return entity;
    for (KDNodeGroup *group : system->nodeGroups()) {
        if (group->value("name") == name)
            return group;
    }
    return nullptr;
}

void TestNameLimits::longestFileNameDecides_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("kind");
    // The longest file name made from the name, with <name> in its place, how
    // many bytes it adds to the name, and its length in the row.
    QTest::addColumn<QString>("longest");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("longestBytes");
    const struct
    {
        const char *object;
        const char *kind;
        const char *longest;
        int added;
    } owners[] = {
        // The temporary file beside Source/<name>/<name>.c while the platform's template is written there.
        {"Gateway", "node", ".<name>.c.korvel-save-XXXXXX", 22},
        // Built as Board_ngs_<name>: its header and object file in the installation's Makefiles.
        {"Board:cpu0", "node", "L1_Board_ngs_<name>_node.o", 20},
        {"Board", "node group", ".<name>.c.korvel-save-XXXXXX", 22},
        // The temporary file beside Source/Ada/task_<name>.ads of the Ada template while it is written.
        {"Dispatcher", "entity", ".task_<name>.ads.korvel-save-XXXXXX", 29},
    };
    for (const auto &owner : owners) {
        for (int longestBytes : {254, 255, 256}) {
            QTest::addRow("%s, %d bytes", owner.object, longestBytes)
                << owner.object << owner.kind << owner.longest << owner.added << longestBytes;
        }
    }
}

void TestNameLimits::longestFileNameDecides()
{
    QFETCH(QString, object);
    QFETCH(QString, kind);
    QFETCH(QString, longest);
    QFETCH(int, added);
    QFETCH(int, longestBytes);
    PXObject *owner = this->object(object);
    QVERIFY(owner);
    const QString before = owner->value("name");
    const QString name = nameOf(longestBytes - added);
    const bool fits = longestBytes <= 255;
    QCOMPARE(owner->isValidValue("name", name), fits);

    m_tree->setObject(owner);
    QVERIFY(typeInto(m_tree.get(), "name", name));
    QTest::keyClick(openEditorOf(m_tree.get()), Qt::Key_Tab);
    QVERIFY(!m_tree->propertyModel()->hasPendingEdit());
    QCOMPARE(owner->value("name"), fits ? name : before);
    QCOMPARE(m_fixture->system->undoStack()->count(), fits ? 1 : 0);
    if (fits && kind == QLatin1String("entity")) {
        // The sources that the templates make from a name taken are written
        // through a temporary file beside them, as every file the designer keeps.
        auto *entity = static_cast<PXEntity *>(owner);
        entity->createFiles("Ada");
        QVERIFY(!entity->sourceFiles().isEmpty());
        for (const QString &file : entity->sourceFiles())
            QVERIFY2(QFileInfo::exists(m_fixture->system->projectDirectory() + '/' + file), qPrintable(file));
    }
    // Told once the settling has returned, not from inside it.
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    const QString refusal = QStringLiteral("warning|Korvel|The %1 name %2... is too long (%3 bytes): the longest file "
                                           "name made from it, %4, would have %5 bytes, and a file name can have at "
                                           "most 255. The name can have at most %6 bytes.")
                                .arg(kind, name.left(40), QString::number(name.size()), longest,
                                     QString::number(longestBytes), QString::number(255 - added));
    QTRY_COMPARE(m_fixture->prompt.calls, fits ? QStringList() : QStringList{refusal});
}

QTEST_MAIN(TestNameLimits)
#include "tst_NameLimits.moc"
