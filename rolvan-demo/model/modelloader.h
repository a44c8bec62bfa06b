#pragma once

#include "model/renderobject.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QVector3D>

#include <memory>

// Reads a model from a file in a subset of the Wavefront OBJ format and its material
// file in a subset of MTL into the tables of a RenderObject. It follows the layout a
// modelling tool writes for meshes exported one after another: "g default", the
// mesh's "v", "vt" and "vn" lines, a "g" line naming the mesh and its group, "usemtl",
// then the triangles as "f" lines of position/texture/normal corners. A GL vertex is
// identified by its normal: normal n of the file is entry n - 1 of the normal array,
// and the position used with it is put at entry n - 1 of the position array.
// Every failure is thrown as a QString naming the line (the first line is line 0).
class ModelLoader {
public:
    // Reads <folder><name>.obj and, on its "mtllib" line, <folder><name>.mtl.
    void loadModel(RenderObject *target, const QString &folder, const QString &name);

private:
    using LineHandler = void (ModelLoader::*)();

    void readFile(const QString &path, LineHandler handler, int &lineNumber);
    QString filePath(const QString &suffix) const;
    QString geometryError(const char *function, const char *text) const;
    QString materialError(const char *function, const char *text) const;

    void parseObjLine();
    void parseObjGeometryNaming();
    void parseObjVertex();
    void parseObjNormal();
    void parseObjFace();
    void addFaceCorner(const QString &corner);
    void parseObjMaterial();
    void loadMaterials();
    void finishMesh();

    void parseMtlLine();
    void parseMatName();
    void parseMatIllum();
    void parseMatDiffuse();
    void parseMatAmbient();
    void parseMatTransp();
    QVector4D colourOrFail(const char *function) const;
    Material &currentMaterial(const char *function) const;

    RenderObject *m_target = nullptr;
    QString m_folder;
    QString m_name;
    QStringList m_tokens;
    int m_modelLine = 0;
    int m_materialLine = 0;
    int m_positionOffset = 0;
    int m_meshNormals = 0;
    int m_meshIndices = 0;
    int m_allIndices = 0;
    std::unique_ptr<Mesh> m_currentMesh;
    QVector<QVector3D> m_meshPositions;
    QSharedPointer<Material> m_currentMaterial;
};
