/*
 * Builds the settings dialog from an XML description and stores what is chosen in it.
 * buildChildren walks the elements: sections become pages with a tree entry, groups become boxes,
 * and the rest become controls registered under their id. Apply reads the description again, walks
 * it the same way, finds each control by id and value, writes those that differ from the store and
 * hands the changed ids to the tracer. Both walks therefore have to agree on ids, keys and the
 * value a control is registered under.
 */
#include "widgets/SettingsWindow.h"

#include "model/Tracer.h"
#include "widgets/ColorBox.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

const char* const SettingsWindow::descriptionPath = ":/other/resources/settings.xml";

namespace {

// Used for reading and writing alike, so both meet at the same entry: id "zoom" is stored as
// "settings/zoom".
QString settingKey(const QString& id)
{
    return "settings/" + id;
}

QDomDocument readDescription()
{
    QDomDocument document("settingsLayout");
    QFile file(SettingsWindow::descriptionPath);
    // If the file can't be opened the document stays empty, its root element is null and the walks
    // find no children: the dialog has no pages and Apply reports no changes.
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// A colour box's default: an unsigned number in prefixed notation, 0 when it is none.
QRgb defaultColor(const QDomElement& element)
{
    bool ok = false;
    // Base 0 lets the prefix decide: "0x0080FF" is read as hexadecimal, giving red 0, green 128
    // and blue 255, while "255" is read as decimal. A missing attribute fails to convert and gives
    // 0.
    const uint value = element.attribute("default").toUInt(&ok, 0);
    return ok ? value : 0;
}

// Leaves the alpha part out, since a default such as 0x0080FF has alpha 0 and would otherwise be
// fully transparent.
QColor opaque(QRgb rgb)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

QRgb storedColor(const QColor& color)
{
    // Stored with full alpha: red 0, green 128 and blue 255 become 0xFF0080FF.
    return qRgba(color.red(), color.green(), color.blue(), 0xFF);
}

} // namespace

SettingsWindow::SettingsWindow(Tracer& tracer, ViewerPrompt& prompt, QWidget* parent)
    : QDialog(parent)
    , tracer(tracer)
    , prompt(prompt)
    , pagesTree(new QTreeWidget(this))
    , pages(new QStackedWidget(this))
    , cancel(new QPushButton(tr("Cancel"), this))
    , apply(new QPushButton(tr("Apply"), this))
    , ok(new QPushButton(tr("OK"), this))
{
    setWindowTitle("Vesprin Settings");
    setModal(true);
    setWindowIcon(QIcon(":/interface/resources/settings_16.png"));
    resize(513, 370);

    pagesTree->setHeaderLabel("Setting Categories");
    pagesTree->setMaximumWidth(150);
    pagesTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    // Every page in view, its title in full within the narrow tree.
    pagesTree->setRootIsDecorated(false);
    pagesTree->setIndentation(10);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    grid->addWidget(pagesTree, 0, 0);
    grid->addWidget(pages, 0, 1);
    grid->addLayout(buttons, 1, 1, Qt::AlignRight);

    const QDomElement layout = readDescription().documentElement();
    {
        const QSettings settings("Morvane", "Vesprin");
        buildChildren(layout, nullptr, nullptr, settings);
    }
    // Expands only entries that exist, so it has to follow the building.
    pagesTree->expandAll();
    const QString primary = layout.attribute("primary_section");
    for (int entry = 0; entry < pagesTree->topLevelItemCount(); ++entry) {
        if (pagesTree->topLevelItem(entry)->text(0) == primary) {
            pagesTree->setCurrentItem(pagesTree->topLevelItem(entry));
            break;
        }
    }

    connect(pagesTree, &QTreeWidget::currentItemChanged, this, &SettingsWindow::on_pageTree_currentItemChanged);
    connect(cancel, &QPushButton::pressed, this, &QWidget::hide);
    connect(apply, &QPushButton::pressed, this, &SettingsWindow::on_settings_Apply_pressed);
    connect(ok, &QPushButton::pressed, this, &SettingsWindow::on_settings_OK_pressed);
}

void SettingsWindow::buildChildren(const QDomElement& element, QBoxLayout* target, QTreeWidgetItem* parentEntry,
                                   const QSettings& settings)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        // Tested before the target, because the top call has no layout: sections are built there,
        // while any control outside a section is skipped.
        if (name == "section") {
            buildSection(child, parentEntry, settings);
        } else if (!target) {
            continue;
        } else if (name == "group") {
            buildGroup(child, target, settings);
        } else if (name == "spinbox") {
            buildSpinBox(child, target, settings);
        } else if (name == "radio") {
            buildRadio(child, target, settings);
        } else if (name == "selectbox") {
            buildSelectBox(child, target, settings);
        } else if (name == "colorbox") {
            buildColorBox(child, target, settings);
        }
    }
}

void SettingsWindow::buildSection(const QDomElement& element, QTreeWidgetItem* parentEntry, const QSettings& settings)
{
    auto* page = new QWidget(pages);
    // The page joins the stack before its children are built, so a section nested in page 0 gets
    // index 1 and the next one after it 2. The entry keeps this index, and
    // on_pageTree_currentItemChanged uses it to switch pages.
    const int index = pages->addWidget(page);
    auto* entry = parentEntry ? new QTreeWidgetItem(parentEntry) : new QTreeWidgetItem(pagesTree);
    entry->setText(0, element.attribute("title"));
    entry->setData(0, Qt::UserRole, index);

    auto* header = new QLabel(element.attribute("title"), page);
    QFont font("MS Shell Dlg 2", 18, 50, false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    header->setFont(font);
    header->setFrameShape(QFrame::NoFrame);
    header->setAlignment(Qt::AlignRight);
    header->setIndent(10);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(5);
    buildChildren(element, content, entry, settings);

    // The content was filled while it belonged to no widget. Once it is added to the page's
    // layout, the controls made with the dialog as parent move to the page.
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(header, 0, Qt::AlignRight | Qt::AlignTop);
    pageLayout->addLayout(content);
    pageLayout->addStretch(1);
}

void SettingsWindow::buildGroup(const QDomElement& element, QBoxLayout* target, const QSettings& settings)
{
    auto* box = new QGroupBox(element.attribute("title"), this);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(5, 5, 5, 5);
    boxLayout->setSpacing(5);
    // No tree entry is passed on, so a section inside a group would appear at the top level of the
    // tree.
    buildChildren(element, boxLayout, nullptr, settings);
    target->addWidget(box, 0, Qt::AlignTop);
}

// A control with its label beside it: the label first when the control's position is
// "right", else the control first.
void SettingsWindow::addLabelledRow(const QDomElement& element, QWidget* control, QBoxLayout* target)
{
    auto* label = new QLabel(element.attribute("title"), this);
    label->setFrameShape(QFrame::NoFrame);
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout;
    const bool controlRight = element.attribute("position") == "right";
    row->addWidget(controlRight ? label : control, 0, Qt::AlignVCenter);
    row->addWidget(controlRight ? control : label, 0, Qt::AlignVCenter);
    target->addLayout(row);
    // Registered under 0, the value applyControl asks for with everything but radio buttons.
    controls[element.attribute("id")].insert(0, control);
}

void SettingsWindow::buildSpinBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings)
{
    auto* spinBox = new QSpinBox(this);
    // The range comes before the value, because a spin box clamps what it is given: with its usual
    // maximum of 99 a stored 250 would become 99 even if maxvalue allows 500.
    if (element.hasAttribute("minvalue"))
        spinBox->setMinimum(element.attribute("minvalue").toInt());
    if (element.hasAttribute("maxvalue"))
        spinBox->setMaximum(element.attribute("maxvalue").toInt());
    spinBox->setValue(settings.value(settingKey(element.attribute("id")), 0).toInt());
    addLabelledRow(element, spinBox, target);
}

void SettingsWindow::buildRadio(const QDomElement& element, QBoxLayout* target, const QSettings& settings)
{
    const int value = element.attribute("value").toInt();
    auto* radio = new QRadioButton(element.attribute("title"), this);
    radio->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Buttons of one setting share its id, and the one whose value is stored gets checked. With
    // nothing stored that is the button with value 0.
    radio->setChecked(settings.value(settingKey(element.attribute("id")), 0).toInt() == value);
    target->addWidget(radio, 0, Qt::AlignTop);
    // The value tells the buttons of one id apart when Apply looks them up.
    controls[element.attribute("id")].insert(value, radio);
}

void SettingsWindow::buildSelectBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings)
{
    auto* comboBox = new QComboBox(this);
    QString defaultValue;
    for (QDomElement option = element.firstChildElement("option"); !option.isNull();
         option = option.nextSiblingElement("option")) {
        comboBox->addItem(option.attribute("title"), option.attribute("value"));
        // If several options are marked as default, the last one wins.
        if (option.attribute("default") == "true")
            defaultValue = option.attribute("value");
    }
    const QString stored = settings.value(settingKey(element.attribute("id")), defaultValue).toString();
    // findData gives -1 for a stored value that no option has, which leaves the box without a
    // selection.
    comboBox->setCurrentIndex(comboBox->findData(stored));
    addLabelledRow(element, comboBox, target);
}

void SettingsWindow::buildColorBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings)
{
    // The default counts only while nothing is stored under the id.
    const QRgb rgb = settings.value(settingKey(element.attribute("id")), defaultColor(element)).toUInt();
    auto* colorBox = new ColorBox(opaque(rgb), prompt, this);
    colorBox->resize(100, 50);
    addLabelledRow(element, colorBox, target);
}

void SettingsWindow::on_pageTree_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (current)
        pages->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
}

void SettingsWindow::on_settings_Apply_pressed()
{
    const QDomDocument description = readDescription();
    QStringList changed;
    {
        // The block ends the settings object before the tracer is told, so the new values are
        // written out by the time receivers read them.
        QSettings settings("Morvane", "Vesprin");
        applyChildren(description.documentElement(), settings, &changed);
    }
    tracer.notifySettingsUpdated(changed);
}

void SettingsWindow::on_settings_OK_pressed()
{
    on_settings_Apply_pressed();
    // The dialog is only hidden, so its controls keep what they show.
    hide();
}

// Every control of the description in document order; sections and groups only
// lead deeper.
void SettingsWindow::applyChildren(const QDomElement& element, QSettings& settings, QStringList* changed) const
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == "section" || child.tagName() == "group")
            applyChildren(child, settings, changed);
        else if (applyControl(child, settings))
            changed->append(child.attribute("id"));
    }
}

// Stores the control's value when it differs from the stored one; true when it did.
bool SettingsWindow::applyControl(const QDomElement& element, QSettings& settings) const
{
    const QString name = element.tagName();
    const QString id = element.attribute("id");
    const QString key = settingKey(id);
    const int value = name == "radio" ? element.attribute("value").toInt() : 0;
    QWidget* widget = control(id, value);
    // Elements for which no control was registered end here.
    if (!widget)
        return false;
    // Stays invalid while nothing changed. A changed value of 0 is still a valid variant, so going
    // from 5 to 0 is stored.
    QVariant newValue;
    if (name == "spinbox") {
        const int shown = static_cast<QSpinBox*>(widget)->value();
        // Read with the same fallback of 0 as when the box was built: with nothing stored and 0
        // shown, nothing is written.
        if (settings.value(key, 0).toInt() != shown)
            newValue = shown;
    } else if (name == "radio") {
        // Only the checked button may write. With values 0, 1 and 2 under one id, 0 stored and 2
        // checked, the first two return false and the third stores 2, so the id is reported once.
        if (static_cast<QRadioButton*>(widget)->isChecked() && settings.value(key, 0).toInt() != value)
            newValue = value;
    } else if (name == "selectbox") {
        const QString shown = static_cast<QComboBox*>(widget)->currentData().toString();
        // A missing entry reads as an empty text, so the first Apply also stores a default that
        // was merely shown, provided its value isn't empty.
        if (settings.value(key, QString()).toString() != shown)
            newValue = shown;
    } else if (name == "colorbox") {
        const QRgb shown = storedColor(static_cast<ColorBox*>(widget)->color());
        // A missing entry reads as 0, which no colour with full alpha equals, so the first Apply
        // stores the colour shown.
        if (settings.value(key, 0).toUInt() != shown)
            newValue = shown;
    }
    if (!newValue.isValid())
        return false;
    settings.setValue(key, newValue);
    return true;
}
