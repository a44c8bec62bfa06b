#pragma once

#include "project/PXProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A project in a temporary folder whose system description is given as text;
// "@RTOS@" in it stands for the sample installation.
class SystemFixture
{
public:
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
