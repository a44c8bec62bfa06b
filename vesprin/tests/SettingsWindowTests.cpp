// The settings dialog built from its description: pages, controls and the values they
// show, Apply storing only what changed and announcing it in document order, OK and
// Cancel, and the colour boxes.
#include "PromptRecorder.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/ColorBox.h"
#include "widgets/SettingsWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Takes the first argument of each recorded signal in the order of emission, so a comparison
// checks both which keys were announced and their sequence.
QStringList spied(const QSignalSpy& spy)
{
    QStringList keys;
    for (const QList<QVariant>& call : spy)
        keys << call.at(0).toString();
    return keys;
}

} // namespace

// Each test gets an empty store, a new PromptRecorder and a new Tracer from init(). The dialog is
// made by the test itself, because some tests must fill the store before it exists.
class SettingsWindowTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frameAndPages();
    void freshStoreShowsTheDefaults();
    void firstApplyStoresWhatWasNeverStored();
    void secondApplyStoresNothing();
    void okStoresTheChoiceAndHides();
    void cancelAfterApplyKeepsTheValues();
    void storedValuesAreShown();
    void colorBoxAsksForAColour();
    void changingPages();

private:
    std::unique_ptr<SettingsWindow> makeDialog();

    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Tracer> tracer;
};

void SettingsWindowTests::initTestCase()
{
    initVesprinResources();
}

void SettingsWindowTests::init()
{
    // Cleared first, so that neither the new Tracer nor a dialog made later can find values left
    // by an earlier test.
    QSettings("Morvane", "Vesprin").clear();
    prompt = std::make_unique<PromptRecorder>();
    tracer = std::make_unique<Tracer>(*prompt);
}

std::unique_ptr<SettingsWindow> SettingsWindowTests::makeDialog()
{
    auto dialog = std::make_unique<SettingsWindow>(*tracer, *prompt);
    // Shown at once, because the tests tell Apply from OK and Cancel by isVisible(), which would
    // be false all along for a dialog never shown.
    dialog->show();
    return dialog;
}

void SettingsWindowTests::frameAndPages()
{
    auto dialog = makeDialog();
    QCOMPARE(dialog->windowTitle(), QString("Vesprin Settings"));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->pageTree()->headerItem()->text(0), QString("Setting Categories"));
    QCOMPARE(dialog->pageTree()->maximumWidth(), 150);
    QCOMPARE(dialog->okButton()->text(), QString("OK"));
    QCOMPARE(dialog->applyButton()->text(), QString("Apply"));
    QCOMPARE(dialog->cancelButton()->text(), QString("Cancel"));
    // Pages in document order; a section inside a section is an entry below it.
    QTreeWidget* tree = dialog->pageTree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("Files"));
    QTreeWidgetItem* view = tree->topLevelItem(1);
    QCOMPARE(view->text(0), QString("View"));
    QCOMPARE(view->childCount(), 2);
    QCOMPARE(view->child(0)->text(0), QString("EventChart Look"));
    QCOMPARE(view->child(1)->text(0), QString("EventChart Display"));
    // A section that contains sections has a page of its own too. The stack follows document
    // order: Files is 0, View 1, EventChart Look 2 and EventChart Display 3.
    QCOMPARE(dialog->pageStack()->count(), 4);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(dialog->pageStack()->currentIndex(), 0);
    // Each page begins with its title.
    const auto header = dialog->pageStack()->widget(2)->findChild<QLabel*>();
    // findChild() returns the first label it meets, so this relies on the title coming before the
    // labels of the page's controls.
    QCOMPARE(header->text(), QString("EventChart Look"));
    QCOMPARE(header->font().pointSize(), 18);
}

void SettingsWindowTests::freshStoreShowsTheDefaults()
{
    auto dialog = makeDialog();
    // control() returns a general widget that is cast without a check, so the cast must match the
    // kind of control the description gives this id.
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("recent_nodes_max_count"))->value(), 5);
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("recent_projects_max_count"))->value(), 5);
    // For a group of radio buttons the second argument picks the button, and the same number is
    // the value stored when that button is chosen.
    QVERIFY(static_cast<QRadioButton*>(dialog->control("node_swimlines_schema", 0))->isChecked());
    QVERIFY(!static_cast<QRadioButton*>(dialog->control("node_swimlines_schema", 2))->isChecked());
    QCOMPARE(static_cast<QRadioButton*>(dialog->control("node_swimlines_schema", 2))->text(), QString("Striped swimlines"));
    QVERIFY(static_cast<QRadioButton*>(dialog->control("event_bar_filling", 0))->isChecked());
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("packet_arrow_width"))->value(), 1);
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("packet_arrow_width"))->maximum(), 3);
    for (const char* id : {"packet_transmit_arrow_style", "packet_receive_arrow_style"}) {
        auto* styles = static_cast<QComboBox*>(dialog->control(id));
        QCOMPARE(styles->currentText(), QString("solid"));
        // An entry has a text for the user and separate data. This is the entry where the two
        // differ, so it shows whether they have been mixed up.
        QCOMPARE(styles->itemText(3), QString("dash-dotted"));
        QCOMPARE(styles->itemData(3).toString(), QString("dashdotted"));
    }
    // The colours are written without an alpha byte. QColor ignores that byte when built from a
    // QRgb, so 0xFF0080 means red FF, green 00, blue 80, fully opaque.
    const struct {
        const char* id;
        QRgb color;
    } colors[] = {{"syncmarker_color", 0xFF0080}, {"usermarker_color", 0xFF8000},
                  {"packet_transmit_arrow_color", 0x008000}, {"packet_receive_arrow_color", 0x000080},
                  {"packet_ioctl_arrow_color", 0xFF5733}};
    for (const auto& color : colors)
        QCOMPARE(static_cast<ColorBox*>(dialog->control(color.id))->color(), QColor(color.color));
    QCOMPARE(static_cast<QComboBox*>(dialog->control("show_syncmarker_icons"))->currentText(), QString("show"));
}

void SettingsWindowTests::firstApplyStoresWhatWasNeverStored()
{
    auto dialog = makeDialog();
    // The spy starts after the dialog is built, so it counts only what the click on Apply
    // announces.
    QSignalSpy notified(tracer.get(), &Tracer::settingsUpdatingNotify);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Values shown as defaults but never stored count as changes. The two recent maximums and the
    // two radio groups are not among them, although the store holds nothing for those either.
    QCOMPARE(spied(notified),
             (QStringList{"packet_arrow_width", "packet_transmit_arrow_style", "packet_receive_arrow_style",
                          "syncmarker_color", "usermarker_color", "packet_transmit_arrow_color",
                          "packet_receive_arrow_color", "packet_ioctl_arrow_color", "show_syncmarker_icons"}));
    QSettings settings("Morvane", "Vesprin");
    QCOMPARE(settings.value("settings/packet_arrow_width").toInt(), 1);
    QCOMPARE(settings.value("settings/packet_transmit_arrow_style").toString(), QString("solid"));
    // A colour is stored as an unsigned number with its alpha byte set, so 0xFF0080 becomes
    // 0xFFFF0080. That is too large for a signed int, hence toUInt().
    QCOMPARE(settings.value("settings/syncmarker_color").toUInt(), 0xFFFF0080u);
    QCOMPARE(settings.value("settings/show_syncmarker_icons").toString(), QString("show"));
    // contains() is needed here: reading a missing value with toInt() gives 0, the same as a
    // stored choice of 0.
    QVERIFY(!settings.contains("settings/node_swimlines_schema"));
    QVERIFY(dialog->isVisible());
}

void SettingsWindowTests::secondApplyStoresNothing()
{
    auto dialog = makeDialog();
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Created after the first Apply, so the nine keys stored by it are not counted.
    QSignalSpy notified(tracer.get(), &Tracer::settingsUpdatingNotify);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    QCOMPARE(notified.size(), 0);
    // A new dialog over the stored values has nothing to store either.
    auto second = makeDialog();
    QTest::mouseClick(second->applyButton(), Qt::LeftButton);
    // The spy listens to the Tracer, which both dialogs share, so it covers the second dialog as
    // well.
    QCOMPARE(notified.size(), 0);
}

void SettingsWindowTests::okStoresTheChoiceAndHides()
{
    auto dialog = makeDialog();
    // Stores the values that were never stored, so that OK afterwards has only the two changes
    // below to announce.
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    QSignalSpy notified(tracer.get(), &Tracer::settingsUpdatingNotify);
    // The radio button is changed before the spin box, yet its key is expected last: the order
    // comes from the document and not from the order of editing.
    static_cast<QRadioButton*>(dialog->control("node_swimlines_schema", 2))->setChecked(true);
    static_cast<QSpinBox*>(dialog->control("recent_nodes_max_count"))->setValue(2);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(spied(notified), (QStringList{"recent_nodes_max_count", "node_swimlines_schema"}));
    QSettings settings("Morvane", "Vesprin");
    QCOMPARE(settings.value("settings/node_swimlines_schema").toInt(), 2);
    QVERIFY(!dialog->isVisible());
    // The Tracer reloads the limits before it announces them.
    QCOMPARE(tracer->recentNodesMaxCount(), 2);
}

void SettingsWindowTests::cancelAfterApplyKeepsTheValues()
{
    auto dialog = makeDialog();
    static_cast<QComboBox*>(dialog->control("packet_receive_arrow_style"))->setCurrentIndex(2);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // This second choice is never applied, so Cancel drops it. The store must still hold "dashed",
    // the entry at index 2 that Apply wrote.
    static_cast<QComboBox*>(dialog->control("packet_receive_arrow_style"))->setCurrentIndex(1);
    QSignalSpy notified(tracer.get(), &Tracer::settingsUpdatingNotify);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(notified.size(), 0);
    QCOMPARE(QSettings("Morvane", "Vesprin").value("settings/packet_receive_arrow_style").toString(), QString("dashed"));
}

void SettingsWindowTests::storedValuesAreShown()
{
    {
        // Apart from the first, these are values the controls cannot show as they stand: a width
        // above the maximum of 3, a style in the wrong case, a colour with a top byte of 0x12 and
        // a count that is no number.
        QSettings settings("Morvane", "Vesprin");
        settings.setValue("settings/event_bar_filling", 1);
        settings.setValue("settings/packet_arrow_width", 7);
        settings.setValue("settings/packet_transmit_arrow_style", "Dotted");
        settings.setValue("settings/usermarker_color", 0x12345678u);
        settings.setValue("settings/recent_projects_max_count", "many");
    }
    auto dialog = makeDialog();
    QVERIFY(static_cast<QRadioButton*>(dialog->control("event_bar_filling", 1))->isChecked());
    QVERIFY(!static_cast<QRadioButton*>(dialog->control("event_bar_filling", 0))->isChecked());
    // Limited to the spin box's range; a text of another case matches no entry.
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("packet_arrow_width"))->value(), 3);
    // An index of -1 means that nothing is selected; the box does not fall back to its first
    // entry.
    QCOMPARE(static_cast<QComboBox*>(dialog->control("packet_transmit_arrow_style"))->currentIndex(), -1);
    // The top byte of a stored colour is ignored: colours are opaque.
    QCOMPARE(static_cast<ColorBox*>(dialog->control("usermarker_color"))->color(), QColor(0x34, 0x56, 0x78));
    // A stored text that is not a number reads as 0.
    QCOMPARE(static_cast<QSpinBox*>(dialog->control("recent_projects_max_count"))->value(), 0);
}

void SettingsWindowTests::colorBoxAsksForAColour()
{
    auto dialog = makeDialog();
    // Brings the box's page to the front, since a control on a page that is not current is hidden
    // and could not be clicked by a user.
    dialog->pageTree()->setCurrentItem(dialog->pageTree()->topLevelItem(1)->child(0));
    auto* box = static_cast<ColorBox*>(dialog->control("packet_ioctl_arrow_color"));
    // One answer is queued for two clicks. The first dialog takes it; the second finds none and
    // counts as cancelled.
    prompt->chosenColors.enqueue(QColor(0x10, 0x20, 0x30));
    // The right button must open the dialog just as the left one does further down.
    QTest::mouseClick(box, Qt::RightButton);
    QCOMPARE(prompt->colorDialogs.size(), 1);
    // The dialog starts from the colour the box has at that moment, here still the default.
    QCOMPARE(prompt->colorDialogs[0].first, QColor(0xFF5733));
    QCOMPARE(prompt->colorDialogs[0].second, QString("Color Selection"));
    QCOMPARE(box->color(), QColor(0x10, 0x20, 0x30));
    // A cancelled colour dialog keeps the colour.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->color(), QColor(0x10, 0x20, 0x30));
    // The box paints nothing but its colour, frame included.
    const QImage picture = box->grab().toImage();
    // The corner pixel would show a frame if one were drawn, and the middle pixel shows the
    // filling.
    QCOMPARE(picture.pixelColor(0, 0), QColor(0x10, 0x20, 0x30));
    QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0x10, 0x20, 0x30));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    QCOMPARE(QSettings("Morvane", "Vesprin").value("settings/packet_ioctl_arrow_color").toUInt(), 0xFF102030u);
}

void SettingsWindowTests::changingPages()
{
    auto dialog = makeDialog();
    QTreeWidgetItem* display = dialog->pageTree()->topLevelItem(1)->child(1);
    dialog->pageTree()->setCurrentItem(display);
    QCOMPARE(dialog->pageStack()->currentIndex(), 3);
    // Checks that the page at this index really holds the control, which the index alone would not
    // prove.
    QVERIFY(dialog->pageStack()->currentWidget()->isAncestorOf(dialog->control("show_syncmarker_icons")));
    // A tree can lose its current item, for instance when it is cleared. The handler must accept a
    // null item and leave the page as it is.
    dialog->pageTree()->setCurrentItem(nullptr);
    QCOMPARE(dialog->pageStack()->currentIndex(), 3);
}

QTEST_MAIN(SettingsWindowTests)
#include "SettingsWindowTests.moc"
