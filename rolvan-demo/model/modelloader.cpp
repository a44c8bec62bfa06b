/*
 * Loads a model by reading its file line by line: readFile splits a line into m_tokens and calls
 * the handler it was given, which picks a parser by the first token. The parsers fill the target's
 * tables and the mesh under construction, which finishMesh closes and hands over. An "mtllib" line
 * starts a nested readFile with the material handler. The running counters carry over between
 * meshes and are not reset by loadModel, so each model needs a fresh loader.
 */
#include "model/modelloader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Lines are read in pieces of at most 99 bytes; a longer line counts as several.
constexpr int lineBufferSize = 100;
// Indices are unsigned 16-bit, so at most this many normals can be addressed.
constexpr qint64 addressableNormals = std::numeric_limits<quint16>::max() + 1;

// A token that is not a finite number reads as 0.
float numberOf(const QString &token)
{
    // Trimming matters because the last token of a line still carries its line break. The check is
    // made after narrowing, so a value such as 1e300, finite as a double but not as a float, also
    // gives 0.
    bool ok = false;
    const double value = token.trimmed().toDouble(&ok);
    const float narrowed = float(value);
    return ok && std::isfinite(narrowed) ? narrowed : 0.0f;
}

uint unsignedOf(const QString &token)
{
    // Text that is no unsigned number gives 0, which addFaceCorner rejects, since indices in the
    // file start at 1.
    bool ok = false;
    const uint value = token.trimmed().toUInt(&ok);
    return ok ? value : 0;
}

// Reads tokens 1 to 3 behind the keyword; callers must have checked that there are four tokens.
QVector3D vectorOf(const QStringList &tokens)
{
    return QVector3D(numberOf(tokens[1]), numberOf(tokens[2]), numberOf(tokens[3]));
}

} // namespace

void ModelLoader::loadModel(RenderObject *target, const QString &folder, const QString &name)
{
    m_target = target;
    m_name = name;
    m_folder = folder;
    // "models" and "car" give "models/car.obj"; an empty folder stays empty, so the path is then
    // relative to the working directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith('/') && !m_folder.endsWith('\\'))
        m_folder += '/';
    readFile(filePath(QStringLiteral(".obj")), &ModelLoader::parseObjLine, m_modelLine);
    // The last mesh has no "g default" after it to close it.
    finishMesh();
}

QString ModelLoader::filePath(const QString &suffix) const
{
    return m_folder + m_name + suffix;
}

void ModelLoader::readFile(const QString &path, LineHandler handler, int &lineNumber)
{
    // Only a plain file (or a link to one) is read: a pipe would keep the loader
    // waiting for a writer, and a device may never end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Unable to find or open the file:\n") + path;
    char buffer[lineBufferSize];
    qint64 length = 0;
    // A blank line still returns its line break, so only the end of the file or a read error stops
    // the loop.
    while ((length = file.readLine(buffer, lineBufferSize)) > 0) {
        m_tokens = QString::fromUtf8(buffer, int(length)).split(' ', Qt::SkipEmptyParts);
        (this->*handler)();
        // Counted after the handler, so that an error thrown there names the line being parsed,
        // starting from 0.
        ++lineNumber;
    }
}

QString ModelLoader::geometryError(const char *function, const char *text) const
{
    return QStringLiteral("Geometry pasing error at line %1. %2():\n%3")
        .arg(m_modelLine).arg(QLatin1String(function), QLatin1String(text));
}

QString ModelLoader::materialError(const char *function, const char *text) const
{
    return QStringLiteral("Material pasing error at line %1. %2():\n%3")
        .arg(m_materialLine).arg(QLatin1String(function), QLatin1String(text));
}

void ModelLoader::parseObjLine()
{
    const QString keyword = m_tokens.value(0);
    if (keyword == QLatin1String("g"))
        parseObjGeometryNaming();
    else if (keyword == QLatin1String("v"))
        parseObjVertex();
    else if (keyword == QLatin1String("vn"))
        parseObjNormal();
    else if (keyword == QLatin1String("f"))
        parseObjFace();
    else if (keyword == QLatin1String("usemtl"))
        parseObjMaterial();
    else if (keyword == QLatin1String("mtllib"))
        loadMaterials();
    // "vt" (texture coordinates) and everything else is ignored.
}

// Handles two kinds of "g" line. "g default" closes the previous mesh and opens a new one; any
// other names the open mesh and its group, in either order: "g mesh_body group_car" gives mesh
// "body" in group "car".
void ModelLoader::parseObjGeometryNaming()
{
    const char *function = "parseObjGeometryNaming";
    if (m_tokens.size() < 2)
        throw geometryError(function, "Missing geometry name.");
    m_tokens[1] = m_tokens[1].trimmed();
    if (m_tokens[1] == QLatin1String("default")) {
        // Must come before the positions are cleared, because finishMesh adds their number to
        // m_positionOffset.
        finishMesh();
        m_currentMesh = std::make_unique<Mesh>();
        m_currentMesh->firstIndex = m_allIndices;
        m_meshPositions.clear();
        return;
    }
    QString groupName;
    QString meshName;
    for (int i = 1; i <= 2 && i < m_tokens.size(); ++i) {
        const QStringList parts = m_tokens[i].trimmed().split('_', Qt::SkipEmptyParts);
        const QString category = parts.value(0);
        if (category != QLatin1String("group") && category != QLatin1String("mesh"))
            throw geometryError(function, "Unknown category in geometry name.");
        if (parts.size() < 2)
            throw geometryError(function, "Missing name in geometry name.");
        (category == QLatin1String("group") ? groupName : meshName) = parts[1];
    }
    if (!groupName.isEmpty() && !m_target->groups.contains(groupName))
        m_target->groups.insert(groupName, QSharedPointer<MeshGroup>::create());
    if (meshName.isEmpty() || !m_currentMesh)
        return;
    m_currentMesh->name = meshName;
    // Makes room for one position per normal of this mesh. The new entries are zero vectors, which
    // addFaceCorner takes as not yet filled, and faces that come before this line would fail its
    // range check.
    m_target->positions.resize(m_target->positions.size() + m_meshNormals);
    if (!groupName.isEmpty())
        m_target->groups[groupName]->meshNames.append(meshName);
}

void ModelLoader::parseObjVertex()
{
    const char *function = "parseObjVertex";
    if (m_tokens.size() != 4)
        throw geometryError(function, "Wrong number of parameters.");
    if (!m_currentMesh)
        throw geometryError(function, "No default mesh for vertex.");
    m_meshPositions.append(vectorOf(m_tokens));
}

void ModelLoader::parseObjNormal()
{
    const char *function = "parseObjNormal";
    if (m_tokens.size() != 4)
        throw geometryError(function, "Wrong number of parameters.");
    if (!m_currentMesh)
        throw geometryError(function, "No default mesh for normal.");
    m_target->normals.append(vectorOf(m_tokens));
    ++m_meshNormals;
}

// Only triangles are read: corners after the third are ignored.
void ModelLoader::parseObjFace()
{
    if (m_tokens.size() < 4)
        throw geometryError("parseObjFace", "Wrong number of parameters.");
    if (!m_currentMesh)
        throw geometryError("parseObjFace", "No default mesh for face.");
    for (int i = 1; i <= 3; ++i)
        addFaceCorner(m_tokens[i]);
}

// Turns one corner into an index. The file numbers positions from 1 across all meshes, while
// m_meshPositions holds only the current one's. With 8 positions in earlier meshes, "9/4/12" means
// position 9 - 1 - 8 = 0 and slot 11. The texture number is required but unused.
void ModelLoader::addFaceCorner(const QString &corner)
{
    const char *function = "parseObjFace";
    const QStringList parts = corner.split('/', Qt::SkipEmptyParts);
    if (parts.size() != 3)
        throw geometryError(function, "Face corner without three numbers.");
    // Signed 64-bit arithmetic lets a 0 in the file become -1 and be caught below instead of
    // wrapping round.
    const qint64 position = qint64(unsignedOf(parts[0])) - 1 - m_positionOffset;
    const qint64 slot = qint64(unsignedOf(parts[2])) - 1;
    if (position < 0 || position >= m_meshPositions.size())
        throw geometryError(function, "Vertex index out of range.");
    // The last limit keeps the slot within 65535, so the cast to quint16 below loses nothing.
    if (slot < 0 || slot >= m_target->normals.size() || slot >= m_target->positions.size()
        || slot >= addressableNormals)
        throw geometryError(function, "Normal index out of range.");
    QVector3D &target = m_target->positions[int(slot)];
    // The first corner with a non-zero position fills the slot; later corners with the same normal
    // leave it alone.
    if (target.x() == 0.0f && target.y() == 0.0f && target.z() == 0.0f)
        target = m_meshPositions[int(position)];
    m_target->indices.append(quint16(slot));
    ++m_meshIndices;
    ++m_allIndices;
}

void ModelLoader::parseObjMaterial()
{
    const char *function = "parseObjMaterial";
    if (m_tokens.size() < 2)
        throw geometryError(function, "Wrong number of parameters.");
    if (!m_currentMesh)
        throw geometryError(function, "No default mesh for material.");
    // Only the name is kept and it is not looked up here, so "usemtl" may come before or after
    // "mtllib".
    m_currentMesh->materialName = m_tokens[1].trimmed();
}

// The material file is always <folder><name>.mtl; the name after "mtllib" is not used.
void ModelLoader::loadMaterials()
{
    // This overwrites m_tokens, so the caller must not use the "mtllib" tokens afterwards. The
    // separate line counter leaves m_modelLine intact for later geometry errors.
    readFile(filePath(QStringLiteral(".mtl")), &ModelLoader::parseMtlLine, m_materialLine);
}

// Closes the open mesh, if there is one, and resets the per-mesh counts. m_allIndices runs on:
// after a first mesh of 36 indices, the next gets firstIndex 36.
void ModelLoader::finishMesh()
{
    if (!m_currentMesh)
        return;
    m_currentMesh->indexCount = m_meshIndices;
    // Copied first because release() below leaves m_currentMesh empty.
    const QString name = m_currentMesh->name;
    m_target->meshes.insert(name, QSharedPointer<Mesh>(m_currentMesh.release()));
    m_meshNormals = 0;
    m_meshIndices = 0;
    m_positionOffset += m_meshPositions.size();
}

void ModelLoader::parseMtlLine()
{
    const QString keyword = m_tokens.value(0);
    if (keyword == QLatin1String("newmtl"))
        parseMatName();
    else if (keyword == QLatin1String("illum"))
        parseMatIllum();
    else if (keyword == QLatin1String("Kd"))
        parseMatDiffuse();
    else if (keyword == QLatin1String("Ka"))
        parseMatAmbient();
    else if (keyword == QLatin1String("Tf"))
        parseMatTransp();
}

// A name already defined keeps its material, and the current material stays as it was.
void ModelLoader::parseMatName()
{
    if (m_tokens.size() < 2)
        throw materialError("parseMatName", "Wrong number of parameters.");
    const QString name = m_tokens[1].trimmed();
    if (m_target->materials.contains(name))
        return;
    // The table and m_currentMaterial share one object, so the lines that follow fill in the entry
    // already inserted.
    m_currentMaterial = QSharedPointer<Material>::create();
    m_target->materials.insert(name, m_currentMaterial);
}

void ModelLoader::parseMatIllum()
{
    const char *function = "parseMatIllum";
    if (m_tokens.size() < 2)
        throw materialError(function, "Wrong number of parameters.");
    currentMaterial(function).illumination = quint16(unsignedOf(m_tokens[1]));
}

void ModelLoader::parseMatDiffuse()
{
    const QVector4D colour = colourOrFail("parseMatDiffuse");
    currentMaterial("parseMatDiffuse").diffuse = colour;
}

void ModelLoader::parseMatAmbient()
{
    const QVector4D colour = colourOrFail("parseMatAmbient");
    currentMaterial("parseMatAmbient").ambient = colour;
}

void ModelLoader::parseMatTransp()
{
    const QVector4D colour = colourOrFail("parseMatTransp");
    currentMaterial("parseMatTransp").transmissionFilter = colour;
}

// Accepts exactly three numbers after the keyword and adds 1 as the fourth component.
QVector4D ModelLoader::colourOrFail(const char *function) const
{
    if (m_tokens.size() != 4)
        throw materialError(function, "Wrong number of parameters.");
    return QVector4D(vectorOf(m_tokens), 1.0f);
}

// Fails for a property line that comes before the first "newmtl", when there is nothing to fill
// in.
Material &ModelLoader::currentMaterial(const char *function) const
{
    if (!m_currentMaterial)
        throw materialError(function, "No current material.");
    return *m_currentMaterial;
}
