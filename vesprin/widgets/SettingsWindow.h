#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

class QDomElement;
class QBoxLayout;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class Tracer;
class ViewerPrompt;

// The settings dialog, built at run time from the settings-dialog description that the
// program carries as a resource: sections become pages of a page tree, groups titled
// boxes, and spin boxes, radio buttons, drop-down lists and colour boxes edit the
// settings/<id> keys. Apply writes every changed value and announces the changed ids
// through the Tracer; OK applies and hides, Cancel only hides.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    static const char* const descriptionPath;

    SettingsWindow(Tracer& tracer, ViewerPrompt& prompt, QWidget* parent = nullptr);

    QTreeWidget* pageTree() const { return pagesTree; }
    QStackedWidget* pageStack() const { return pages; }
    QPushButton* okButton() const { return ok; }
    QPushButton* applyButton() const { return apply; }
    QPushButton* cancelButton() const { return cancel; }
    // The control of a setting; a radio button by its value, every other control by 0.
    QWidget* control(const QString& id, int value = 0) const { return controls.value(id).value(value); }

private slots:
    void on_pageTree_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_settings_Apply_pressed();
    void on_settings_OK_pressed();

private:
    void buildChildren(const QDomElement& element, QBoxLayout* target, QTreeWidgetItem* parentEntry,
                       const QSettings& settings);
    void buildSection(const QDomElement& element, QTreeWidgetItem* parentEntry, const QSettings& settings);
    void buildGroup(const QDomElement& element, QBoxLayout* target, const QSettings& settings);
    void buildSpinBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings);
    void buildRadio(const QDomElement& element, QBoxLayout* target, const QSettings& settings);
    void buildSelectBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings);
    void buildColorBox(const QDomElement& element, QBoxLayout* target, const QSettings& settings);
    void addLabelledRow(const QDomElement& element, QWidget* control, QBoxLayout* target);
    void applyChildren(const QDomElement& element, QSettings& settings, QStringList* changed) const;
    bool applyControl(const QDomElement& element, QSettings& settings) const;

    Tracer& tracer;
    ViewerPrompt& prompt;
    QTreeWidget* pagesTree;
    QStackedWidget* pages;
    QPushButton* cancel;
    QPushButton* apply;
    QPushButton* ok;
    QHash<QString, QHash<int, QWidget*>> controls;
};
