/*
 * Puts text files into a temporary folder that lasts as long as the builder; entity() and
 * platform() write nothing themselves but return XML, an element fit for writeMetamodel()'s
 * children and a whole document fit for write().
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Builds a small RTOS installation in a temporary folder.
class InstallationBuilder
{
public:
    QString path() const { return m_dir.path(); }

    void write(const QString &relativePath, const QString &content)
    {
        const QString full = m_dir.filePath(relativePath);
        // Opening a file for writing does not create its folders, so a nested path needs them made
        // first.
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        // On failure this marks the test failed and leaves only write(); the caller runs on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(content.toUtf8());
    }

    void writeMetamodel(const QString &name, const QString &children, const QString &version = "1.6")
    {
        // One arg() call fills both places in a single pass, so a "%1" within children stays
        // untouched.
        write("share/metamodel/" + name,
              QString("<?xml version=\"1.0\"?>\n<metamodel version=\"%1\">\n%2\n</metamodel>\n").arg(version, children));
    }

    static QString entity(const QString &name)
    {
        return QString("<entity name=\"%1\"><attribute name=\"name\" type=\"string\"/></entity>").arg(name);
    }

    static QString platform(const QString &name, const QString &extra = QString())
    {
        return QString("<?xml version=\"1.0\"?>\n<platform version=\"1.6.0\" name=\"%1\">"
                       "<attribute name=\"name\" type=\"string\"/>%2</platform>\n").arg(name, extra);
    }

private:
    QTemporaryDir m_dir;
};
