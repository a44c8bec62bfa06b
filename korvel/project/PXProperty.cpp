#include "PXProperty.h"

#include "PathEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QStringListModel>

namespace {

QString withForwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QComboBox *makeComboBox(QWidget *parent, const QStringList &items, QObject *receiver,
                        const char *member)
{
    auto *comboBox = new QComboBox(parent);
    comboBox->setModel(new QStringListModel(items, comboBox));
    QObject::connect(comboBox, SIGNAL(activated(int)), receiver, member);
    return comboBox;
}

void selectItem(QWidget *editor, const QStringList &items, const QString &text)
{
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
    PXAbstractProperty::setValue(value);
}

bool PXStringProperty::isValid(const QString &candidate) const
{
    return m_regExp.exactMatch(candidate);
}

bool PXStringProperty::isValid()
{
    return isValid(value());
}

QWidget *PXStringProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    auto *lineEdit = new QLineEdit(parent);
    lineEdit->setValidator(new QRegExpValidator(m_regExp, lineEdit));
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
    return m_referenced ? m_provider->displayName(m_referenced) : storedValue();
}

void PXReferenceProperty::setValue(const QString &text)
{
    m_referenced = m_provider->lookup(text);
    PXAbstractProperty::setValue(text);
}

bool PXReferenceProperty::isValid(const QString &candidate) const
{
    return m_provider->lookup(candidate) != nullptr;
}

bool PXReferenceProperty::isValid()
{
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

// --- PXFilePathProperty ----------------------------------------------------

PXFilePathProperty::PXFilePathProperty(PXObject *owner, const QString &value, const QRegExp &regExp)
    : PXStringProperty(owner, withForwardSlashes(value), regExp, QStringLiteral("file_path"))
{
}

QWidget *PXFilePathProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    auto *editor = new FilePathEditor(parent);
    QObject::connect(editor, SIGNAL(sync()), receiver, member);
    return editor;
}

void PXFilePathProperty::setEditorData(QWidget *editor) const
{
    static_cast<FilePathEditor *>(editor)->setValue(storedValue());
}

QString PXFilePathProperty::editorValue(QWidget *editor) const
{
    return withForwardSlashes(static_cast<FilePathEditor *>(editor)->value());
}

PXAbstractProperty *PXFilePathProperty::clone() const
{
    return new PXFilePathProperty(*this);
}

// --- PXDirPathProperty -----------------------------------------------------

PXDirPathProperty::PXDirPathProperty(PXObject *owner, const QString &value, const QRegExp &regExp)
    : PXStringProperty(owner, value, regExp, QStringLiteral("dir_path"))
{
}

QWidget *PXDirPathProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
    auto *editor = new DirPathEditor(parent);
    QObject::connect(editor, SIGNAL(sync()), receiver, member);
    return editor;
}

void PXDirPathProperty::setEditorData(QWidget *editor) const
{
    static_cast<DirPathEditor *>(editor)->setValue(storedValue());
}

QString PXDirPathProperty::editorValue(QWidget *editor) const
{
    return static_cast<DirPathEditor *>(editor)->value();
}

PXAbstractProperty *PXDirPathProperty::clone() const
{
    return new PXDirPathProperty(*this);
}

// --- PXEntryPointProperty --------------------------------------------------

PXEntryPointProperty::PXEntryPointProperty(PXObject *owner, const QString &value,
                                           const PXEntryPointMetaAttribute *metaAttribute)
    : PXStringProperty(owner, value, QRegExp(QStringLiteral(".*")), QStringLiteral("entry_point"))
    , m_metaAttribute(metaAttribute)
{
}

PXAbstractProperty *PXEntryPointProperty::clone() const
{
    return new PXEntryPointProperty(*this);
}

// --- PXGroupMembershipProperty ---------------------------------------------

PXGroupMembershipProperty::PXGroupMembershipProperty(PXObject *owner, const QString &value)
    : PXStringProperty(owner, value, QRegExp(QStringLiteral(".*")), QStringLiteral("memoryGroup"))
{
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
    m_unique = false;
}

void PXUniqueProperty::registerValue()
{
    const QString current = m_wrapped->value();
    m_unique = !m_registry->contains(current);
    m_registry->insert(current);
}

bool PXUniqueProperty::isValid(const QString &candidate) const
{
    return !m_registry->contains(candidate) && m_wrapped->isValid(candidate);
}

bool PXUniqueProperty::isValid()
{
    return m_unique && m_wrapped->isValid();
}

QWidget *PXUniqueProperty::createEditor(QWidget *parent, QObject *receiver, const char *member) const
{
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
