#pragma once

#include <QRegExp>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class DirPathEditor;
class EntryPointEditor;
class FilePathEditor;
class GroupMembershipEditor;
class PXObject;
class PXEntryPointMetaAttribute;
class QObject;
class QWidget;

// Candidates of a reference property. Belongs to the object that makes it and is
// never deleted through this interface.
class PXAbstractReferenceProvider
{
public:
    virtual QStringList names() = 0;
    virtual QObject *lookup(const QString &name) = 0;
    virtual QString displayName(QObject *candidate) = 0;

protected:
    ~PXAbstractReferenceProvider() = default;
};

// One value of a model object, held as text, with its validity test and its
// editor widget for the property list.
class PXAbstractProperty
{
public:
    explicit PXAbstractProperty(PXObject *owner, const QString &typeName = QString());
    virtual ~PXAbstractProperty() = default;

    virtual QString value() const;
    virtual void setValue(const QString &text);
    virtual bool isValid(const QString &candidate) const = 0;
    virtual bool isValid() = 0;
    // The editor is a child of parent; its change signal is connected to member
    // (written as Qt's SLOT macro writes it) of receiver.
    virtual QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const = 0;
    virtual void setEditorData(QWidget *editor) const = 0;
    virtual QString editorValue(QWidget *editor) const = 0;
    virtual PXAbstractProperty *clone() const = 0;

    PXObject *owner() const { return m_owner; }
    void setOwner(PXObject *owner) { m_owner = owner; }
    bool isHidden() const { return m_hidden; }
    QString typeName() const { return m_typeName; }

protected:
    QString storedValue() const { return m_value; }
    void setHidden(bool hidden) { m_hidden = hidden; }

private:
    PXObject *m_owner;
    QString m_value{QLatin1String("")};
    bool m_hidden = false;
    QString m_typeName;
};

class PXStringProperty : public PXAbstractProperty
{
public:
    PXStringProperty(PXObject *owner, const QString &value, const QRegExp &regExp, bool hidden);

    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

    QRegExp regExp() const { return m_regExp; }

protected:
    PXStringProperty(PXObject *owner, const QString &value, const QRegExp &regExp,
                     const QString &typeName);

private:
    QRegExp m_regExp;
};

class PXIntProperty : public PXAbstractProperty
{
public:
    PXIntProperty(PXObject *owner, const QString &value, int minimum, int maximum);

    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

private:
    int m_minimum;
    int m_maximum;
};

class PXEnumProperty : public PXAbstractProperty
{
public:
    PXEnumProperty(PXObject *owner, const QString &value, const QStringList &allowedValues);

    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

private:
    QStringList m_allowedValues;
};

// The name of another model object, resolved through a provider of candidates.
class PXReferenceProperty : public PXAbstractProperty
{
public:
    PXReferenceProperty(PXObject *owner, PXAbstractReferenceProvider *provider,
                        const QString &value = QLatin1String(""));

    QString value() const override;
    void setValue(const QString &text) override;
    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

    QObject *referencedObject() const { return m_referenced; }
    // Refers to the object itself, which need not be among the candidates yet
    // (a node whose element is still being read): the value follows its name.
    void refer(QObject *object);

protected:
    PXReferenceProperty(PXObject *owner, PXAbstractReferenceProvider *provider, const QString &value,
                        const QString &typeName);

private:
    QObject *m_referenced = nullptr;
    PXAbstractReferenceProvider *m_provider;
};

// A property edited by a composite widget of its own (Editor), which announces
// a value to commit with its signal sync(). Base is the property kind that holds
// and checks the value; each property makes its editor. The members of both
// templates are instantiated in PXProperty.cpp for the editors of this library.
template <class Base, class Editor>
class PXWidgetEditedProperty : public Base
{
public:
    using Base::Base;

    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;

protected:
    virtual Editor *makeEditor(QWidget *parent) const = 0;
};

// A text property whose editor is filled with the editor's setValue and read
// with its value.
template <class Editor>
class PXTextWidgetProperty : public PXWidgetEditedProperty<PXStringProperty, Editor>
{
public:
    using PXWidgetEditedProperty<PXStringProperty, Editor>::PXWidgetEditedProperty;

    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
};

class PXFilePathProperty : public PXTextWidgetProperty<FilePathEditor>
{
public:
    PXFilePathProperty(PXObject *owner, const QString &value, const QRegExp &regExp);

    // The editor's path with forward slashes.
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

private:
    FilePathEditor *makeEditor(QWidget *parent) const override;
};

class PXDirPathProperty : public PXTextWidgetProperty<DirPathEditor>
{
public:
    PXDirPathProperty(PXObject *owner, const QString &value, const QRegExp &regExp);

    PXAbstractProperty *clone() const override;

private:
    DirPathEditor *makeEditor(QWidget *parent) const override;
};

// The entry point of an entity: the name of a body, chosen among the bodies of
// the attribute's file template type or made anew in the editor.
class PXEntryPointProperty : public PXTextWidgetProperty<EntryPointEditor>
{
public:
    PXEntryPointProperty(PXObject *owner, const QString &value,
                         const PXEntryPointMetaAttribute *metaAttribute);

    PXAbstractProperty *clone() const override;
    const PXEntryPointMetaAttribute *metaAttribute() const { return m_metaAttribute; }

private:
    EntryPointEditor *makeEditor(QWidget *parent) const override;

    const PXEntryPointMetaAttribute *m_metaAttribute;
};

// The memory group of an entity, or its value outside every group.
class PXGroupMembershipProperty : public PXTextWidgetProperty<GroupMembershipEditor>
{
public:
    PXGroupMembershipProperty(PXObject *owner, const QString &value);

    PXAbstractProperty *clone() const override;

private:
    GroupMembershipEditor *makeEditor(QWidget *parent) const override;
};

// Wraps a property whose value must be unique among the holders of one registry.
class PXUniqueProperty : public PXAbstractProperty
{
public:
    PXUniqueProperty(PXObject *owner, QSet<QString> *registry, PXAbstractProperty *wrapped);
    ~PXUniqueProperty() override;

    QString value() const override;
    void setValue(const QString &text) override;
    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    QWidget *createEditor(QWidget *parent, QObject *receiver, const char *member) const override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

    bool isUnique() const { return m_unique; }
    PXAbstractProperty *wrapped() const { return m_wrapped; }
    // Gives the value back to the registry while the holder is out of the model,
    // and takes it again when the holder returns.
    void releaseValue();
    void registerValue();

private:
    PXUniqueProperty(const PXUniqueProperty &other);

    PXAbstractProperty *m_wrapped;
    // A clone works on its own copy of the registry, which it keeps alive here.
    std::shared_ptr<QSet<QString>> m_registryCopy;
    QSet<QString> *m_registry;
    bool m_unique = false;
};
