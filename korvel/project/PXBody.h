#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class PXSystem;

// The code behind an entry point: its name, entry-point function, type and the
// source files that implement it.
class PXBody
{
public:
    explicit PXBody(PXSystem *system);
    virtual ~PXBody() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString entryPoint() const { return m_entryPoint; }
    void setEntryPoint(const QString &entryPoint) { m_entryPoint = entryPoint; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QStringList sourceFiles() const { return m_sourceFiles; }
    void addSourceFile(const QString &file);
    // False when the file is not listed; otherwise removes every occurrence.
    bool removeSourceFile(const QString &file);

    QDomElement save(QDomDocument &document) const;
    bool load(const QDomElement &element);
    bool loadSourceFiles(const QDomElement &element);

private:
    PXSystem *m_system;
    QString m_name;
    QString m_entryPoint;
    QString m_type;
    QStringList m_sourceFiles;
};
