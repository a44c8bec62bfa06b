#pragma once

#include <QList>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class PXAbstractProperty;

// Base of every model object: a QObject with a table of named, typed properties
// and the ordered list of those the property editor shows.
class PXObject : public QObject
{
    Q_OBJECT
public:
    using PropertyHash = QHash<QString, PXAbstractProperty *>;
    using PropertyList = QList<QPair<QString, PXAbstractProperty *>>;

    explicit PXObject(QObject *parent = nullptr);
    ~PXObject() override;

    virtual bool isValid();
    virtual void syncFromProperties();
    // A line of rich text that names the object and its kind; empty for none.
    virtual QString toolTip();
    // The registry of values in use for an attribute whose values must be unique.
    virtual QSet<QString> *uniqueValues(const QString &attribute) = 0;

    PXAbstractProperty *property(const QString &name) const;
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    bool isValidValue(const QString &name, const QString &value) const;
    // The object's place among the objects that share its value of the property
    // (an entity's among the members of its memory group); -1 where the value
    // gives it none, as for any property by default.
    virtual int placeByValue(const QString &name) const;
    // Sets the value back, and the object back at the place that placeByValue
    // gave under that value; an undo does this.
    virtual void restoreValue(const QString &name, const QString &value, int place);
    // What to tell the user when the object is refused the name: why it cannot
    // carry it. Empty when it can, or when there is nothing to tell (any name
    // by default).
    virtual QString nameRefusal(const QString &name) const;

    void addProperty(const QString &name, PXAbstractProperty *property);
    void setPropertyOrder(const QStringList &names);
    PropertyHash propertyHash() const;
    PropertyList propertyList() const;
    void copyProperties(PXObject *target) const;
    // Releases or takes again the values of the properties that must be unique,
    // as the object leaves or re-enters the model.
    void releaseUniqueProperties();
    void registerUniqueProperties();

protected:
    // Whether the object may carry the name; asked for the "name" property on
    // top of the property's own test. Any name by default.
    virtual bool isValidName(const QString &name) const;

signals:
    void updated();

public slots:
    void update();

private:
    PropertyHash m_properties;
    PropertyList m_displayed;
};
