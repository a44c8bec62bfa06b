#pragma once

#include "project/PXProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A project in a temporary folder whose system description is given as text;
// "@RTOS@" in it stands for the sample installation.
class SystemFixture
{
public:
    // Copies the files of a folder tree, hidden ones too, into another folder;
    // false when one of them cannot be copied.
    static bool copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(file, target))
                return false;
        }
        return true;
    }

    // The bytes of a file; empty when it cannot be read.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file and folder under the folder, hidden ones too, relative to it,
    // with the bytes of the files ("folder" for a folder).
    static QMap<QString, QByteArray> tree(const QString &folder)
    {
        QMap<QString, QByteArray> found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(path.mid(folder.size() + 1), it.fileInfo().isFile() ? readAll(path) : "folder");
        }
        return found;
    }

    // Writes a file, making its folder; a failure fails the running test.
    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void writeFile(const QString &relative, const QByteArray &content) const { writeAll(path(relative), content); }

    // Opens the project; null when it does not open.
    PXProject *open(const QByteArray &system)
    {
        writeFile("sample.tnx", "<project systemRelativePath=\"Configuration/sample.system\"/>");
        writeFile("Configuration/sample.system", QByteArray(system).replace("@RTOS@", SAMPLE_RTOS_DIR));
        m_project = std::make_unique<PXProject>();
        if (!m_project->load(path("sample.tnx")))
            m_project.reset();
        return m_project.get();
    }

    QByteArray systemText() const { return readAll(path("Configuration/sample.system")); }

    void close() { m_project.reset(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PXProject> m_project;
};
