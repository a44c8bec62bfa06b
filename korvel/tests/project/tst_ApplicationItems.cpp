/*
 * Checks how an entity is drawn on the application diagram and how calls become arrows between
 * entities. Each test opens a system in its own ApplicationFixture, adds or removes calls through
 * the scene, and compares the resulting links as text of the form source>target:label. The scene
 * takes a call as object, interaction and subject, which is not the direction of the arrow: that
 * depends on the interaction. After each test, cleanup also demands that the user was asked and
 * told nothing.
 */
#include "ApplicationFixture.h"
#include "project/PXNode.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

// The entity items of the application diagram and the interaction links between them.
class TestApplicationItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labels_data();
    void labels();
    void labelFollowsTheEntity();
    void outlineIsACircle();
    void arrowPointsTheWayTheDataGoes_data();
    void arrowPointsTheWayTheDataGoes();
    void callsWithoutALinkAddNothing();
    void sameCallTwiceIsOneArrowWithACount();
    void labelsFanOutInTheirOrder();
    void removingACallTakesOneLinkOfItsArrow();
    void clearingAnEntityRemovesItsLinksBothWays();
    void goingItemsClearTheirObjectsRecord();

private:
    std::unique_ptr<ApplicationFixture> m_fixture;
};

void TestApplicationItems::init()
{
    // Qt Test calls this before each test function and again for each data row, so no item or link
    // carries over from one row to the next.
    m_fixture = std::make_unique<ApplicationFixture>();
}

void TestApplicationItems::cleanup()
{
    // No test in this class expects a dialog, menu or warning, so one recorded call fails the test
    // that caused it.
    if (m_fixture)
        QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_fixture.reset();
}

void TestApplicationItems::labels_data()
{
    QTest::addColumn<QByteArray>("entity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::newRow("started task") << QByteArray("<task name=\"blinker\"><status value=\"L1_STARTED\"/></task>")
                                  << "Gateway:\nblinker" << false;
    QTest::newRow("inactive task") << QByteArray("<task name=\"sleeper\"><status value=\"L1_INACTIVE\"/></task>")
                                   << "Gateway:\nsleeper" << true;
    // The status is compared with its case: "l1_inactive" does not count as inactive, so the label
    // stays upright.
    QTest::newRow("inactive in another case")
        << QByteArray("<task name=\"sleeper\"><status value=\"l1_inactive\"/></task>") << "Gateway:\nsleeper" << false;
    QTest::newRow("hub") << QByteArray("<hub name=\"Box\" type=\"Port\" version=\"1.0\"><properties/></hub>")
                         << "Gateway:\nBox" << false;
}

void TestApplicationItems::labels()
{
    QFETCH(QByteArray, entity);
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QVERIFY(m_fixture->open(ApplicationFixture::systemText(entity)));
    QVERIFY(!m_fixture->system->entities().isEmpty());
    const ApplicationNode *item = m_fixture->system->entities().first()->diagramItem();
    QVERIFY(item);
    QCOMPARE(item->labelText(), text);
    // The font passed in is a plain one, so the bold weight and the italics come from labelFont
    // itself.
    QFont font = item->labelFont(QFont());
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.weight(), int(QFont::Bold));

    // Centred under the picture, its top at 20, one unit wider than the text on each side.
    const QRectF measured = QFontMetricsF(font).boundingRect(QRectF(), Qt::AlignHCenter, text);
    // A text measured from x = -30 with a width of 60 must give a rectangle from x = -31 with a
    // width of 62.
    QCOMPARE(item->labelRect(), QRectF(measured.x() - 1, 20, measured.width() + 2, measured.height()));
    QVERIFY(std::abs(item->labelRect().center().x()) < 1);
    QVERIFY(!item->pictureRect().isEmpty());
    // The picture is centred on the item's origin, so the position of an item is the middle of its
    // picture, not a corner.
    QCOMPARE(item->pictureRect().center(), QPointF(0, 0));
    QCOMPARE(item->boundingRect(), item->pictureRect().united(item->labelRect()));
}

void TestApplicationItems::labelFollowsTheEntity()
{
    QVERIFY(m_fixture->open());
    PXEntity *relay = m_fixture->system->entity("Relay");
    ApplicationNode *item = relay->diagramItem();
    const qreal width = item->labelRect().width();
    // The item is not called here; the change of the entity's value alone has to bring the new
    // text and the wider rectangle.
    relay->setValue("name", "RelayWithALongerName");
    QCOMPARE(item->labelText(), QString("Gateway:\nRelayWithALongerName"));
    QVERIFY(item->labelRect().width() > width);
    // An entity without its node shows the colon alone above its name.
    relay->setValue("node", "");
    QCOMPARE(item->labelText(), QString(":\nRelayWithALongerName"));
}

void TestApplicationItems::outlineIsACircle()
{
    QVERIFY(m_fixture->open());
    ApplicationNode *dispatcher = m_fixture->item("Dispatcher");
    // The point (30, 40) lies 50 from the centre and the outline has a radius of 25, so the point
    // is scaled by 25/50 to (15, 20).
    QCOMPARE(dispatcher->outlinePoint(QPointF(30, 40)), QPointF(15, 20));
    // The centre itself gives no direction to scale along, so it comes back unchanged instead of
    // causing a division by zero.
    QCOMPARE(dispatcher->outlinePoint(QPointF(0, 0)), QPointF(0, 0));

    ApplicationNode *commands = m_fixture->item("Commands");
    dispatcher->setPos(0, 0);
    commands->setPos(300, 0);
    m_fixture->scene->addInteraction(m_fixture->system->entity("Commands"), "L1_PutPacket",
                                     m_fixture->system->entity("Dispatcher"));
    const DiagramLink *link = dispatcher->links().value(0);
    QVERIFY(link);
    // The line between the centres at 0 and 300 is cut at both outlines: it starts at 0 + 25 and
    // ends at 300 - 25 = 275.
    QCOMPARE(link->sourcePoint(), QPointF(25, 0));
    QCOMPARE(link->targetPoint(), QPointF(275, 0));
    QVERIFY(!(link->flags() & QGraphicsItem::ItemIsSelectable));
    QVERIFY(!link->isBidirectional());
}

void TestApplicationItems::arrowPointsTheWayTheDataGoes_data()
{
    // The object and subject columns are the arguments of addInteraction. With the same two
    // entities, a put makes the subject Dispatcher the arrow's source, while a get makes the
    // object Commands its source.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("interaction");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("link");
    QTest::newRow("put goes to the hub") << "Commands" << "L1_PutPacket" << "Dispatcher"
                                         << "Dispatcher>Commands:L1_PutPacket";
    QTest::newRow("get comes from the hub") << "Commands" << "L1_GetPacket" << "Dispatcher"
                                            << "Commands>Dispatcher:L1_GetPacket";
    QTest::newRow("routine raises an event") << "Replies" << "L1_RaiseEvent" << "Alarm"
                                             << "Alarm>Replies:L1_RaiseEvent";
    QTest::newRow("a port's own interaction") << "Replies" << "L1_SendToPort" << "Relay"
                                              << "Relay>Replies:L1_SendToPort";
}

void TestApplicationItems::arrowPointsTheWayTheDataGoes()
{
    QFETCH(QString, object);
    QFETCH(QString, interaction);
    QFETCH(QString, subject);
    QFETCH(QString, link);
    QVERIFY(m_fixture->open());
    m_fixture->scene->addInteraction(m_fixture->system->entity(object), interaction,
                                     m_fixture->system->entity(subject));
    // One call is one link, also where the interaction is declared again for a language.
    QCOMPARE(m_fixture->links(object), QStringList{link});
    // The link is listed at both of its ends, yet the scene must hold a single item for it; a
    // second item would mean that the call was drawn twice.
    QCOMPARE(m_fixture->links(subject), QStringList{link});
    QCOMPARE(m_fixture->scene->linkItems().size(), 1);
}

void TestApplicationItems::callsWithoutALinkAddNothing()
{
    QVERIFY(m_fixture->open());
    PXSystem *system = m_fixture->system;
    ApplicationScene *scene = m_fixture->scene;
    // A put needs a hub as its object; here the same task stands on both sides.
    scene->addInteraction(system->entity("Dispatcher"), "L1_PutPacket", system->entity("Dispatcher"));
    scene->addInteraction(system->entity("Commands"), "NoSuchCall", system->entity("Dispatcher"));
    // The types the other way round.
    scene->addInteraction(system->entity("Dispatcher"), "L1_PutPacket", system->entity("Commands"));
    // An entity that has no item yet.
    auto *loose = new PXEntity(system);
    // A put by a task is a valid call, so it is the lack of an item that keeps this one from being
    // drawn.
    loose->setType("task");
    scene->addInteraction(system->entity("Commands"), "L1_PutPacket", loose);
    scene->clearInteractions(loose);
    QCOMPARE(scene->linkItems().size(), 0);
    // The entity was never added to the system's list, so the test frees it itself.
    delete loose;
}

void TestApplicationItems::sameCallTwiceIsOneArrowWithACount()
{
    QVERIFY(m_fixture->open());
    PXEntity *commands = m_fixture->system->entity("Commands");
    PXEntity *dispatcher = m_fixture->system->entity("Dispatcher");
    m_fixture->scene->addInteraction(commands, "L1_PutPacket", dispatcher);
    m_fixture->scene->addInteraction(commands, "L1_PutPacket", dispatcher);
    // Both calls keep a link item of their own: the first carries the count for the pair and the
    // second is hidden behind it.
    QCOMPARE(m_fixture->links("Commands"), (QStringList{"Dispatcher>Commands:L1_PutPacket*2",
                                                        "Dispatcher>Commands:L1_PutPacket(hidden)"}));
    QCOMPARE(m_fixture->item("Commands")->links().first()->labelText(), QString("L1_PutPacket // 2"));
}

void TestApplicationItems::labelsFanOutInTheirOrder()
{
    QVERIFY(m_fixture->open());
    PXEntity *commands = m_fixture->system->entity("Commands");
    PXEntity *dispatcher = m_fixture->system->entity("Dispatcher");
    ApplicationScene *scene = m_fixture->scene;
    // Lists the links in the order they were added, not in the order they are laid out, so the
    // expected texts below keep the order of the calls.
    const auto offsets = [&] {
        QStringList found;
        for (const DiagramLink *link : m_fixture->item("Commands")->links())
            found << QStringLiteral("%1=%2").arg(link->label()).arg(link->curveOffset());
        return found;
    };
    // Added in the reverse order of their names; laid out in the order of their names.
    scene->addInteraction(commands, "L1_SendToPort", dispatcher);
    // A link that is alone between its two entities runs straight.
    QCOMPARE(offsets(), QStringList{"L1_SendToPort=0"});
    scene->addInteraction(commands, "L1_PutPacket", dispatcher);
    // Neighbouring links are 40 apart and spread evenly around the straight line. Sorted by name,
    // L1_PutPacket comes first with -20 and L1_SendToPort second with 20.
    QCOMPARE(offsets(), (QStringList{"L1_SendToPort=20", "L1_PutPacket=-20"}));
    // A third, the other way: seen from the dispatcher its offset is negated.
    scene->addInteraction(commands, "L1_GetPacket", dispatcher);
    scene->spreadLinks(m_fixture->item("Dispatcher"), m_fixture->item("Commands"));
    // Three links take the places -40, 0 and 40, again by name: L1_GetPacket, L1_PutPacket,
    // L1_SendToPort. The get runs from Commands to Dispatcher, against the other two, so its -40
    // is stored as 40.
    QCOMPARE(offsets(), (QStringList{"L1_SendToPort=40", "L1_PutPacket=0", "L1_GetPacket=40"}));
}

void TestApplicationItems::removingACallTakesOneLinkOfItsArrow()
{
    QVERIFY(m_fixture->open());
    PXEntity *commands = m_fixture->system->entity("Commands");
    PXEntity *dispatcher = m_fixture->system->entity("Dispatcher");
    ApplicationScene *scene = m_fixture->scene;
    scene->addInteraction(commands, "L1_PutPacket", dispatcher);
    scene->addInteraction(commands, "L1_PutPacket", dispatcher);
    scene->addInteraction(commands, "L1_GetPacket", dispatcher);
    // Calls that drew nothing take nothing away.
    scene->removeInteraction(commands, "L1_SendToPort", dispatcher);
    // The three attempts miss for different reasons: an interaction that was never added, the two
    // roles swapped, and an entity paired with itself. All three links must survive them.
    scene->removeInteraction(dispatcher, "L1_PutPacket", commands);
    scene->removeInteraction(commands, "L1_PutPacket", commands);
    QCOMPARE(scene->linkItems().size(), 3);

    scene->removeInteraction(commands, "L1_PutPacket", dispatcher);
    // Of the two puts one is left, and it has to be visible and without a count, whichever of the
    // two items was taken away.
    QCOMPARE(m_fixture->links("Commands"),
             (QStringList{"Dispatcher>Commands:L1_PutPacket", "Commands>Dispatcher:L1_GetPacket"}));
    QCOMPARE(m_fixture->item("Commands")->links().first()->labelText(), QString("L1_PutPacket"));
    scene->removeInteraction(commands, "L1_PutPacket", dispatcher);
    scene->removeInteraction(commands, "L1_GetPacket", dispatcher);
    QCOMPARE(m_fixture->links("Commands"), QStringList());
    QCOMPARE(m_fixture->links("Dispatcher"), QStringList());
    QCOMPARE(scene->linkItems().size(), 0);
}

void TestApplicationItems::clearingAnEntityRemovesItsLinksBothWays()
{
    QVERIFY(m_fixture->open());
    PXSystem *system = m_fixture->system;
    ApplicationScene *scene = m_fixture->scene;
    scene->addInteraction(system->entity("Commands"), "L1_PutPacket", system->entity("Dispatcher"));
    scene->addInteraction(system->entity("Commands"), "L1_GetPacket", system->entity("Dispatcher"));
    scene->addInteraction(system->entity("Commands"), "L1_PutPacket", system->entity("Relay"));
    scene->addInteraction(system->entity("Replies"), "L1_PutPacket", system->entity("Relay"));
    QCOMPARE(scene->linkItems().size(), 4);

    // Dispatcher is the source of its put and the target of its get, so both directions are
    // covered. Of the four links two go, and the ones at Relay stay.
    scene->clearInteractions(system->entity("Dispatcher"));
    QCOMPARE(m_fixture->links("Dispatcher"), QStringList());
    QCOMPARE(m_fixture->links("Commands"), QStringList{"Relay>Commands:L1_PutPacket"});
    QCOMPARE(m_fixture->links("Relay"), (QStringList{"Relay>Commands:L1_PutPacket", "Relay>Replies:L1_PutPacket"}));
    QCOMPARE(scene->linkItems().size(), 2);
}

void TestApplicationItems::goingItemsClearTheirObjectsRecord()
{
    QVERIFY(m_fixture->open());
    PXEntity *relay = m_fixture->system->entity("Relay");
    // The item is deleted directly, so its destructor has to clear the entity's pointer; otherwise
    // diagramItem would return freed memory.
    delete relay->diagramItem();
    QCOMPARE(relay->diagramItem(), nullptr);
    // An item that no longer stands for its entity leaves the newer one alone.
    auto *older = new ApplicationNode;
    // Each setEntity makes the item the one the entity records, so the second call replaces the
    // older item in that record.
    older->setEntity(relay);
    auto *newer = new ApplicationNode;
    newer->setEntity(relay);
    m_fixture->scene->addItem(newer);
    delete older;
    QCOMPARE(relay->diagramItem(), newer);

    PXNode *gateway = m_fixture->system->node("Gateway");
    QVERIFY(gateway->diagramItem());
    // The same rule holds for a node and its item on the topology diagram.
    delete gateway->diagramItem();
    QCOMPARE(gateway->diagramItem(), nullptr);
    // The entity going first leaves the item nothing to clear.
    m_fixture->system->removeEntity(relay);
    // Once removed from the system, the entity is the test's to delete. The item outlives it for
    // one line, and its destructor must not reach for the entity.
    delete relay;
    delete newer;
}

// The class with Q_OBJECT is declared in a source file, so the output of moc has to be included
// after it.
QTEST_MAIN(TestApplicationItems)
#include "tst_ApplicationItems.moc"
