/*
 * Implements the typed values of an object's attributes: each property stores its text, judges
 * whether a text is valid, and supplies the widget that edits it. An editor is used in a fixed
 * order: createEditor() builds it and connects its change signal to the receiver, setEditorData()
 * fills it, and editorValue() reads the result back as text without storing it. Those methods cast
 * the widget without a check, so it must come from createEditor() of the same kind of property.
 * Setting a value does not validate it; invalid text is kept and isValid() reports it. The unique
 * property wraps another one and adds a registry of values already taken.
 */
#include "project/PXProperty.h"

#include "project/editors/EntryPointEditor.h"
#include "project/editors/GroupMembershipEditor.h"
#include "project/editors/LinkPortEditor.h"
#include "project/editors/PathEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QStringListModel>

namespace {

// Works on its own copy of the text, so the caller's string stays as it was: src\main.c comes back
// as src/main.c.
QString withForwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QComboBox *makeComboBox(QWidget *parent, const QStringList &items, QObject *receiver,
                        const char *member)
{
    auto *comboBox = new QComboBox(parent);
    // The model is a child of the combo box and is deleted with it.
    comboBox->setModel(new QStringListModel(items, comboBox));
    // The signal activated is sent only when the user picks an entry, so filling the box through
    // selectItem() does not notify the receiver. The member argument must be a string made by the
    // SLOT or SIGNAL macro.
    QObject::connect(comboBox, SIGNAL(activated(int)), receiver, member);
    return comboBox;
}

void selectItem(QWidget *editor, const QStringList &items, const QString &text)
{
    // The index is valid only if items has the same order as the list the box was built from. With
    // the items A and B, the text B selects index 1, while an unknown text gives -1, which leaves
    // nothing selected and makes currentText() return an empty string.
    static_cast<QComboBox *>(editor)->setCurrentIndex(items.indexOf(text));
}

QString currentText(QWidget *editor)
{
    return static_cast<QComboBox *>(editor)->currentText();
}

} // namespace

// --- PXAbstractProperty ----------------------------------------------------

PXAbstractProperty::PXAbstractProperty(PXObject *owner, const QString &typeName)
    : m_owner(owner)
    , m_typeName(typeName)
{
}

QString PXAbstractProperty::value() const
{
    return m_value;
}

void PXAbstractProperty::setValue(const QString &text)
{
    m_value = text;
}

// --- PXStringProperty ------------------------------------------------------

PXStringProperty::PXStringProperty(PXObject *owner, const QString &value, const QRegExp &regExp,
                                   bool hidden)
    : PXStringProperty(owner, value, regExp, QStringLiteral("string"))
{
    setHidden(hidden);
}

PXStringProperty::PXStringProperty(PXObject *owner, const QString &value, const QRegExp &regExp,
                                   const QString &typeName)
    : PXAbstractProperty(owner, typeName)
    , m_regExp(regExp)
{
    // The qualified call stores the text directly; within a constructor, an override in a derived
    // class would not be reached anyway.
    PXAbstractProperty::setValue(value);
}

bool PXStringProperty::isValid(const QString &candidate) const
{
    // The whole text has to match, not just a part of it: with the pattern [a-z]+, ab is valid and
    // ab1 is not.
    return m_regExp.exactMatch(candidate);
}

bool PXStringProperty::isValid()
{
    return isValid(value());
}

QWidget *PXStringProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    auto *lineEdit = new QLineEdit(parent);
    // The validator limits what the user can type, but not what setText() puts in, so a stored
    // text that breaks the pattern still appears and can be corrected.
    lineEdit->setValidator(new QRegExpValidator(m_regExp, lineEdit));
    // Unlike activated on a combo box, textChanged is also sent when the program changes the text,
    // so setEditorData() can notify the receiver.
    QObject::connect(lineEdit, SIGNAL(textChanged(QString)), receiver, member);
    return lineEdit;
}

void PXStringProperty::setEditorData(QWidget *editor) const
{
    static_cast<QLineEdit *>(editor)->setText(storedValue());
}

QString PXStringProperty::editorValue(QWidget *editor) const
{
    return static_cast<QLineEdit *>(editor)->text();
}

PXAbstractProperty *PXStringProperty::clone() const
{
    return new PXStringProperty(*this);
}

// --- PXIntProperty ---------------------------------------------------------

PXIntProperty::PXIntProperty(PXObject *owner, const QString &value, int minimum, int maximum)
    : PXAbstractProperty(owner, QStringLiteral("int"))
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setValue(value);
}

bool PXIntProperty::isValid(const QString &candidate) const
{
    bool ok = false;
    // Only the ok flag matters here. Base 10 is fixed, so 010 reads as ten, while empty text, 0x10
    // and numbers too large for an int fail.
    candidate.toInt(&ok, 10);
    return ok;
}

bool PXIntProperty::isValid()
{
    return isValid(value());
}

QWidget *PXIntProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    auto *spinBox = new QSpinBox(parent);
    spinBox->setRange(m_minimum, m_maximum);
    QObject::connect(spinBox, SIGNAL(valueChanged(int)), receiver, member);
    return spinBox;
}

void PXIntProperty::setEditorData(QWidget *editor) const
{
    // Text that is not a number becomes 0, and the spin box then moves it into its range: with a
    // range of 1 to 10, the text abc is shown as 1.
    static_cast<QSpinBox *>(editor)->setValue(storedValue().toInt(nullptr, 10));
}

QString PXIntProperty::editorValue(QWidget *editor) const
{
    return static_cast<QSpinBox *>(editor)->cleanText();
}

PXAbstractProperty *PXIntProperty::clone() const
{
    return new PXIntProperty(*this);
}

// --- PXEnumProperty --------------------------------------------------------

PXEnumProperty::PXEnumProperty(PXObject *owner, const QString &value, const QStringList &allowedValues)
    : PXAbstractProperty(owner, QStringLiteral("enum"))
    , m_allowedValues(allowedValues)
{
    setValue(value);
}

bool PXEnumProperty::isValid(const QString &candidate) const
{
    // The comparison is exact, including upper and lower case.
    return m_allowedValues.contains(candidate);
}

bool PXEnumProperty::isValid()
{
    return isValid(value());
}

QWidget *PXEnumProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    return makeComboBox(parent, m_allowedValues, receiver, member);
}

void PXEnumProperty::setEditorData(QWidget *editor) const
{
    selectItem(editor, m_allowedValues, storedValue());
}

QString PXEnumProperty::editorValue(QWidget *editor) const
{
    return currentText(editor);
}

PXAbstractProperty *PXEnumProperty::clone() const
{
    return new PXEnumProperty(*this);
}

// --- PXReferenceProperty ---------------------------------------------------

PXReferenceProperty::PXReferenceProperty(PXObject *owner, PXAbstractReferenceProvider *provider,
                                         const QString &value)
    : PXReferenceProperty(owner, provider, value, QStringLiteral("abstract_reference"))
{
}

PXReferenceProperty::PXReferenceProperty(PXObject *owner, PXAbstractReferenceProvider *provider,
                                         const QString &value, const QString &typeName)
    : PXAbstractProperty(owner, typeName)
    , m_referenced(provider->lookup(value))
    , m_provider(provider)
{
    PXAbstractProperty::setValue(value);
}

QString PXReferenceProperty::value() const
{
    // While the reference is resolved, the name is asked from the provider each time, so a renamed
    // object shows its new name. The stored text is the fallback for a name that has not been
    // resolved.
    return m_referenced ? m_provider->displayName(m_referenced) : storedValue();
}

void PXReferenceProperty::setValue(const QString &text)
{
    // A failed lookup leaves the reference null but the text is still stored, so isValid() can try
    // again later.
    m_referenced = m_provider->lookup(text);
    PXAbstractProperty::setValue(text);
}

void PXReferenceProperty::refer(QObject *object)
{
    m_referenced = object;
    // Bypasses this class's setValue(), whose lookup by name would replace the object given here
    // with whatever the provider finds under that name.
    PXAbstractProperty::setValue(m_provider->displayName(object));
}

bool PXReferenceProperty::isValid(const QString &candidate) const
{
    return m_provider->lookup(candidate) != nullptr;
}

bool PXReferenceProperty::isValid()
{
    // Resolves late: a reference to B that was read before B existed becomes valid on the first
    // check after the provider knows B. Once found, the object is kept and no further lookup is
    // made here.
    if (!m_referenced)
        m_referenced = m_provider->lookup(storedValue());
    return m_referenced != nullptr;
}

QWidget *PXReferenceProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    return makeComboBox(parent, m_provider->names(), receiver, member);
}

void PXReferenceProperty::setEditorData(QWidget *editor) const
{
    selectItem(editor, m_provider->names(), storedValue());
}

QString PXReferenceProperty::editorValue(QWidget *editor) const
{
    return currentText(editor);
}

PXAbstractProperty *PXReferenceProperty::clone() const
{
    return new PXReferenceProperty(*this);
}

// --- PXWidgetEditedProperty and PXTextWidgetProperty -----------------------

template <class Base, class Editor>
QWidget *PXWidgetEditedProperty<Base, Editor>::createEditor(QWidget *parent, QObject *receiver,
                                                           const char *member) const
{
    // The concrete property chooses the widget through makeEditor(). The signal is connected by
    // name, so an Editor class without a sync() signal compiles but fails to connect at run time.
    Editor *editor = makeEditor(parent);
    QObject::connect(editor, SIGNAL(sync()), receiver, member);
    return editor;
}

template <class Editor>
void PXTextWidgetProperty<Editor>::setEditorData(QWidget *editor) const
{
    // The this-> is needed because the base class depends on the template parameter, so its
    // members are not found by plain name.
    static_cast<Editor *>(editor)->setValue(this->storedValue());
}

template <class Editor>
QString PXTextWidgetProperty<Editor>::editorValue(QWidget *editor) const
{
    return static_cast<Editor *>(editor)->value();
}

// The template bodies are defined in this source file only, so each combination used elsewhere has
// to be instantiated here, or the program does not link. A new widget type needs its own lines.
template class PXWidgetEditedProperty<PXStringProperty, FilePathEditor>;
template class PXWidgetEditedProperty<PXStringProperty, DirPathEditor>;
template class PXWidgetEditedProperty<PXStringProperty, EntryPointEditor>;
template class PXWidgetEditedProperty<PXStringProperty, GroupMembershipEditor>;
template class PXWidgetEditedProperty<PXReferenceProperty, LinkPortEditor>;
template class PXTextWidgetProperty<FilePathEditor>;
template class PXTextWidgetProperty<DirPathEditor>;
template class PXTextWidgetProperty<EntryPointEditor>;
template class PXTextWidgetProperty<GroupMembershipEditor>;

// --- PXFilePathProperty ----------------------------------------------------

PXFilePathProperty::PXFilePathProperty(PXObject *owner, const QString &value, const QRegExp &regExp)
    : PXTextWidgetProperty(owner, withForwardSlashes(value), regExp, QStringLiteral("file_path"))
{
}

FilePathEditor *PXFilePathProperty::makeEditor(QWidget *parent) const
{
    return new FilePathEditor(parent);
}

QString PXFilePathProperty::editorValue(QWidget *editor) const
{
    // Converts again what the widget returns, because the user may type or choose a path with
    // backslashes after the constructor converted the first value.
    return withForwardSlashes(PXTextWidgetProperty::editorValue(editor));
}

PXAbstractProperty *PXFilePathProperty::clone() const
{
    return new PXFilePathProperty(*this);
}

// --- PXDirPathProperty -----------------------------------------------------

PXDirPathProperty::PXDirPathProperty(PXObject *owner, const QString &value, const QRegExp &regExp)
    : PXTextWidgetProperty(owner, value, regExp, QStringLiteral("dir_path"))
{
}

DirPathEditor *PXDirPathProperty::makeEditor(QWidget *parent) const
{
    return new DirPathEditor(parent);
}

PXAbstractProperty *PXDirPathProperty::clone() const
{
    return new PXDirPathProperty(*this);
}

// --- PXEntryPointProperty --------------------------------------------------

PXEntryPointProperty::PXEntryPointProperty(PXObject *owner, const QString &value,
                                           const PXEntryPointMetaAttribute *metaAttribute)
    : PXTextWidgetProperty(owner, value, QRegExp(QStringLiteral(".*")), QStringLiteral("entry_point"))
    , m_metaAttribute(metaAttribute)
{
}

EntryPointEditor *PXEntryPointProperty::makeEditor(QWidget *parent) const
{
    return new EntryPointEditor(owner(), parent, m_metaAttribute);
}

PXAbstractProperty *PXEntryPointProperty::clone() const
{
    return new PXEntryPointProperty(*this);
}

// --- PXGroupMembershipProperty ---------------------------------------------

PXGroupMembershipProperty::PXGroupMembershipProperty(PXObject *owner, const QString &value)
    : PXTextWidgetProperty(owner, value, QRegExp(QStringLiteral(".*")), QStringLiteral("memoryGroup"))
{
}

GroupMembershipEditor *PXGroupMembershipProperty::makeEditor(QWidget *parent) const
{
    return new GroupMembershipEditor(owner(), parent);
}

PXAbstractProperty *PXGroupMembershipProperty::clone() const
{
    return new PXGroupMembershipProperty(*this);
}

// --- PXUniqueProperty ------------------------------------------------------

PXUniqueProperty::PXUniqueProperty(PXObject *owner, QSet<QString> *registry,
                                   PXAbstractProperty *wrapped)
    : PXAbstractProperty(owner)
    , m_wrapped(wrapped)
    , m_registry(registry)
{
    // Takes ownership of the wrapped property, which the destructor deletes. The check has to come
    // before the insert, or the value would always find itself. If two properties hold T1, the
    // first gets m_unique true and the second false, while the registry holds T1 once.
    const QString current = m_wrapped->value();
    m_unique = !m_registry->contains(current);
    m_registry->insert(current);
}

PXUniqueProperty::PXUniqueProperty(const PXUniqueProperty &other)
    : PXAbstractProperty(other)
    , m_wrapped(other.m_wrapped->clone())
    , m_registryCopy(std::make_shared<QSet<QString>>(*other.m_registry))
    , m_registry(m_registryCopy.get())
    , m_unique(other.m_unique)
{
}

PXUniqueProperty::~PXUniqueProperty()
{
    delete m_wrapped;
}

QString PXUniqueProperty::value() const
{
    return m_wrapped->value();
}

void PXUniqueProperty::setValue(const QString &text)
{
    // Only the property that claimed the value may remove it; a duplicate would otherwise erase
    // the entry of the other holder. Removing comes first so that setting the same text again
    // stays unique. With A and B registered and A held here, setting B leaves only B in the
    // registry and m_unique false; setting C after that leaves B alone and claims C.
    if (m_unique)
        m_registry->remove(m_wrapped->value());
    m_unique = !m_registry->contains(text);
    m_registry->insert(text);
    m_wrapped->setValue(text);
}

void PXUniqueProperty::releaseValue()
{
    if (m_unique)
        m_registry->remove(m_wrapped->value());
    // With the flag cleared, a second release or a later setValue() cannot remove an entry that
    // another property has claimed meanwhile. The wrapped property keeps its text, but isValid()
    // is false until the value is registered again.
    m_unique = false;
}

void PXUniqueProperty::registerValue()
{
    // Counterpart of releaseValue(), which must come first: if this property's own entry were
    // still in the registry, the check would find it and mark the value as a duplicate.
    const QString current = m_wrapped->value();
    m_unique = !m_registry->contains(current);
    m_registry->insert(current);
}

bool PXUniqueProperty::isValid(const QString &candidate) const
{
    // A candidate is compared with the whole registry, which also contains the value registered by
    // this property itself.
    return !m_registry->contains(candidate) && m_wrapped->isValid(candidate);
}

bool PXUniqueProperty::isValid()
{
    // Relies on the flag from the last registration, because the registry contains the current
    // value and cannot tell who put it there.
    return m_unique && m_wrapped->isValid();
}

QWidget *PXUniqueProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    // All three editor methods go to the wrapped property, so the widget type always fits the
    // casts made there.
    return m_wrapped->createEditor(parent, receiver, member);
}

void PXUniqueProperty::setEditorData(QWidget *editor) const
{
    m_wrapped->setEditorData(editor);
}

QString PXUniqueProperty::editorValue(QWidget *editor) const
{
    return m_wrapped->editorValue(editor);
}

PXAbstractProperty *PXUniqueProperty::clone() const
{
    return new PXUniqueProperty(*this);
}
