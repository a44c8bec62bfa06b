// Times the model loader on generated models of growing size; the time per triangle
// should stay about the same from row to row.

#include "model/modelloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

class LoadedModel : public RenderObject {
public:
    void draw() override {}
    void camera(int) override {}
    void setXDispRotation(int) override {}
    void setYDispRotation(int) override {}
    void setZDispRotation(int) override {}
};

constexpr int trianglesPerMesh = 10;

// A model of the given number of meshes, each of trianglesPerMesh triangles with
// their own positions and normals, half in the group "wheel" and half in "static".
QByteArray generatedModel(int meshes)
{
    QByteArray obj = "mtllib rolvan.mtl\n";
    int vertex = 0;
    for (int m = 0; m < meshes; ++m) {
        obj += "g default\n";
        for (int c = 0; c < 3 * trianglesPerMesh; ++c)
            obj += QByteArray("v ") + QByteArray::number(c * 0.01) + " " + QByteArray::number(m * 0.01) + " 1\n";
        obj += "vt 0 0\n";
        for (int c = 0; c < 3 * trianglesPerMesh; ++c)
            obj += "vn 0 0 1\n";
        obj += "g mesh_m" + QByteArray::number(m) + (m % 2 ? " group_wheel\n" : " group_static\n");
        obj += "usemtl grey\n";
        for (int t = 0; t < trianglesPerMesh; ++t) {
            obj += "f";
            for (int c = 0; c < 3; ++c, ++vertex)
                obj += " " + QByteArray::number(vertex + 1) + "/1/" + QByteArray::number(vertex + 1);
            obj += "\n";
        }
    }
    return obj;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    out << "meshes  triangles  ms  us/triangle\n";
    // Indices are 16-bit: a model holds at most 65536 normals, 21845 triangles.
    for (int meshes : {250, 500, 1000, 2000}) {
        QTemporaryDir dir;
        writeFile(dir.filePath("rolvan.obj"), generatedModel(meshes));
        writeFile(dir.filePath("rolvan.mtl"), "newmtl grey\nKd 0.5 0.5 0.5\n");
        LoadedModel model;
        QElapsedTimer timer;
        timer.start();
        ModelLoader().loadModel(&model, dir.path(), QStringLiteral("rolvan"));
        const qint64 ns = timer.nsecsElapsed();
        const int triangles = meshes * trianglesPerMesh;
        out << meshes << "  " << triangles << "  " << ns / 1000000 << "  "
            << double(ns) / 1000 / triangles << "\n";
    }
    return 0;
}
