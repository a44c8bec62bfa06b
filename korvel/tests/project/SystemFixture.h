#pragma once

#include "project/PXProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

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

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void writeFile(const QString &relative, const QByteArray &content) const
    {
        QDir(m_dir.path()).mkpath(QFileInfo(relative).path());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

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

    QByteArray systemText() const
    {
        QFile file(path("Configuration/sample.system"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void close() { m_project.reset(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PXProject> m_project;
};
