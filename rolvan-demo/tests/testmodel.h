#pragma once

#include "model/modelloader.h"
#include "model/renderobject.h"

#include <QDir>
#include <QFile>

// A model that only holds the loader's tables.
class TestModel : public RenderObject {
public:
    void draw() override {}
    void camera(int) override {}
    void setXDispRotation(int) override {}
    void setYDispRotation(int) override {}
    void setZDispRotation(int) override {}
};

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Loads rolvan.obj from folder; returns the failure text, empty on success.
inline QString loadInto(TestModel &model, const QString &folder)
{
    try {
        ModelLoader().loadModel(&model, folder, QStringLiteral("rolvan"));
    } catch (const QString &text) {
        return text;
    }
    return QString();
}
