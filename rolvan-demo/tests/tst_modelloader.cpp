/*
 * Checks the model loader by writing small object and material files to a temporary folder,
 * loading them, and comparing the filled tables or the exact failure text. Qt Test runs init()
 * first, so a test begins with a fresh folder and empty tables although the model object is
 * shared. Malformed input is listed as data rows, paired with the message expected for it; the
 * line numbers in those messages count from 0. A test that loads twice calls init() in between, so
 * the second result cannot be mixed with the first. The last test reads the shipped model and so
 * depends on that model's content.
 */
#include "testmodel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// One mesh "tire" in the group "wheel": a triangle whose corners use normals 1 to 3.
const QByteArray triangleObj =
    "mtllib rolvan.mtl\n"
    "g default\n"
    "v 1 0 0\n"
    "v 0 1 0\n"
    "v 0 0 1\n"
    "vt 0 0\n"
    "vn 0 0 1\n"
    "vn 0 1 0\n"
    "vn 1 0 0\n"
    "g mesh_tire group_wheel\n"
    "usemtl black\n"
    "f 1/1/1 2/1/2 3/1/3\n";
// The components of Kd and Ka all differ, so a swapped component or a mix-up of the two colours
// shows in a comparison. load() uses this text when a test gives no material file of its own.
const QByteArray blackMtl = "newmtl black\nillum 2\nKd 0.1 0.2 0.3\nKa 0.4 0.5 0.6\nTf 1 1 1\n";

QByteArray numberedBadLine(int lineNumber)
{
    QByteArray content = "g default\n";
    for (int i = 1; i < lineNumber; ++i)
        content += "# filler\n";
    return content + "v 1 2\n";
}

// Builds the whole text the loader is expected to return. The tests compare it character by
// character, so a change of wording in the loader has to be repeated here.
QString geometryError(int line, const char *function, const char *text)
{
    // The line number fills %1 first; the two-argument arg() then fills %2 and %3 in a single
    // pass, so a percent sign in the function name would not be taken for a placeholder.
    return QStringLiteral("Geometry pasing error at line %1. %2():\n%3").arg(line).arg(function, text);
}

// Counterpart of geometryError() for the material file, whose lines are counted from 0 on their
// own.
QString materialError(int line, const char *function, const char *text)
{
    return QStringLiteral("Material pasing error at line %1. %2():\n%3").arg(line).arg(function, text);
}

} // namespace

// The private slots are what Qt Test runs: a slot ending in _data supplies the rows for the slot
// of the same name, and init() is run before a test instead of as one. Since the class has
// Q_OBJECT in a .cpp file, the .moc include at the end is needed.
class ModelLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void readsTheTablesOfAMesh();
    void namingLinesInEitherOrderGiveTheSameMesh_data();
    void namingLinesInEitherOrderGiveTheSameMesh();
    void meshWithoutNamingLineIsFiledUnderTheEmptyName();
    void readsOnlyTheFirstThreeCornersOfAFace();
    void repeatedMaterialNameChangesTheEarlierCurrentMaterial();
    void readsTheMaterialFileOfTheModelWhateverMtllibNames();
    void materialNamesMatchWithCarriageReturns();
    void longLineCountsAsSeveralLines();
    void lastLineIsHandledOnce();
    void positionsAreRelativeToTheMeshAndNotOverwritten();
    void findsTheFilesInTheFolder_data();
    void findsTheFilesInTheFolder();
    void refusesNormalsBeyondSixteenBitIndices();
    void refusesFilesThatAreNoPlainFiles_data();
    void refusesFilesThatAreNoPlainFiles();
    void readsTheShippedModel();

private:
    QString load(const QByteArray &obj, const QByteArray &mtl = blackMtl);
    // Held by pointer so that init() can put a new folder in its place; the old one is deleted
    // with its files at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    TestModel m_model;
};

// Runs before each test function and again before each data row, so files and tables from one row
// cannot affect the next. A new table in the model that the tests look at must be cleared here
// too.
void ModelLoaderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_model.materials.clear();
    m_model.meshes.clear();
    m_model.groups.clear();
    m_model.positions.clear();
    m_model.normals.clear();
    m_model.indices.clear();
}

// Writes both files, replacing earlier ones of the same name, and returns the loader's failure
// text, empty on success. Other files already in the folder stay, which the mtllib test relies on.
QString ModelLoaderTest::load(const QByteArray &obj, const QByteArray &mtl)
{
    writeFile(m_dir->filePath("rolvan.obj"), obj);
    writeFile(m_dir->filePath("rolvan.mtl"), mtl);
    return loadInto(m_model, m_dir->path());
}

void ModelLoaderTest::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("obj");
    QTest::addColumn<QByteArray>("mtl");
    QTest::addColumn<QString>("message");

    const QByteArray mesh = "g default\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                            "g mesh_m group_g\n";
    // The blank before the line feed counts as one more parameter, so three good numbers are still
    // refused.
    QTest::newRow("v with a blank before the line feed")
        << QByteArray("g default\nv 1 2 3 \n") << blackMtl
        << geometryError(1, "parseObjVertex", "Wrong number of parameters.");
    QTest::newRow("v before g default")
        << QByteArray("v 1 2 3\n") << blackMtl
        << geometryError(0, "parseObjVertex", "No default mesh for vertex.");
    QTest::newRow("tenth line is line 9") << numberedBadLine(9) << blackMtl
                                          << geometryError(9, "parseObjVertex", "Wrong number of parameters.");
    QTest::newRow("vn with two numbers")
        << QByteArray("g default\nvn 1 2\n") << blackMtl
        << geometryError(1, "parseObjNormal", "Wrong number of parameters.");
    QTest::newRow("vn before g default")
        << QByteArray("vn 0 0 1\n") << blackMtl
        << geometryError(0, "parseObjNormal", "No default mesh for normal.");
    QTest::newRow("g without category")
        << QByteArray("g default\ng wheel\n") << blackMtl
        << geometryError(1, "parseObjGeometryNaming", "Unknown category in geometry name.");
    QTest::newRow("g with a blank and nothing else")
        << QByteArray("g \n") << blackMtl
        << geometryError(0, "parseObjGeometryNaming", "Unknown category in geometry name.");
    // There is no line feed and no blank after the g, so the name itself is missing. With a blank,
    // as in the row above, the complaint is about the category instead.
    QTest::newRow("g at the end of the file without a name")
        << QByteArray("g") << blackMtl
        << geometryError(0, "parseObjGeometryNaming", "Missing geometry name.");
    QTest::newRow("category without a name")
        << QByteArray("g default\ng group_\n") << blackMtl
        << geometryError(1, "parseObjGeometryNaming", "Missing name in geometry name.");
    QTest::newRow("face with two corners")
        << mesh + "f 1/1/1 2/1/2\n" << blackMtl
        << geometryError(8, "parseObjFace", "Wrong number of parameters.");
    QTest::newRow("corner without texture number")
        << mesh + "f 1//1 2/1/2 3/1/3\n" << blackMtl
        << geometryError(8, "parseObjFace", "Face corner without three numbers.");
    // The trailing blank makes a third, empty corner. The count of corners is then enough, and the
    // message is about the corner's numbers, unlike the row with two corners and no trailing
    // blank.
    QTest::newRow("corner with a blank before the line feed")
        << mesh + "f 1/1/1 2/1/2 \n" << blackMtl
        << geometryError(8, "parseObjFace", "Face corner without three numbers.");
    QTest::newRow("vertex number 0")
        << mesh + "f 0/1/1 2/1/2 3/1/3\n" << blackMtl
        << geometryError(8, "parseObjFace", "Vertex index out of range.");
    QTest::newRow("vertex number beyond the mesh")
        << mesh + "f 4/1/1 2/1/2 3/1/3\n" << blackMtl
        << geometryError(8, "parseObjFace", "Vertex index out of range.");
    QTest::newRow("vertex number of an earlier mesh")
        << mesh + "g default\nv 0 0 0\nvn 0 0 1\ng mesh_n group_g\nf 1/1/4 4/1/4 4/1/4\n" << blackMtl
        << geometryError(12, "parseObjFace", "Vertex index out of range.");
    QTest::newRow("normal number 0")
        << mesh + "f 1/1/0 2/1/2 3/1/3\n" << blackMtl
        << geometryError(8, "parseObjFace", "Normal index out of range.");
    QTest::newRow("normal number beyond the normals")
        << mesh + "f 1/1/1 2/1/2 3/1/4\n" << blackMtl
        << geometryError(8, "parseObjFace", "Normal index out of range.");
    // Vertex 1 and normal 1 are both in the file, yet the normal is refused because no naming line
    // has followed them. Faces have to come after the mesh's g line.
    QTest::newRow("normal of a mesh not yet named")
        << QByteArray("g default\nv 1 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n") << blackMtl
        << geometryError(3, "parseObjFace", "Normal index out of range.");
    // Text that is no number gets the same message as vertex number 0.
    QTest::newRow("number that is not one")
        << mesh + "f x/1/1 2/1/2 3/1/3\n" << blackMtl
        << geometryError(8, "parseObjFace", "Vertex index out of range.");
    QTest::newRow("face before g default")
        << QByteArray("f 1/1/1 2/2/2 3/3/3\n") << blackMtl
        << geometryError(0, "parseObjFace", "No default mesh for face.");
    QTest::newRow("usemtl before g default")
        << QByteArray("usemtl black\n") << blackMtl
        << geometryError(0, "parseObjMaterial", "No default mesh for material.");
    QTest::newRow("usemtl without name")
        << QByteArray("g default\nusemtl") << blackMtl
        << geometryError(1, "parseObjMaterial", "Wrong number of parameters.");
    QTest::newRow("Kd with two numbers")
        << QByteArray("mtllib x\n") << QByteArray("newmtl a\nillum 1\nKd 1 2\n")
        << materialError(2, "parseMatDiffuse", "Wrong number of parameters.");
    QTest::newRow("Ka with four numbers")
        << QByteArray("mtllib x\n") << QByteArray("newmtl a\nKa 1 2 3 4\n")
        << materialError(1, "parseMatAmbient", "Wrong number of parameters.");
    QTest::newRow("Tf with a blank before the line feed")
        << QByteArray("mtllib x\n") << QByteArray("newmtl a\nTf 1 2 3 \n")
        << materialError(1, "parseMatTransp", "Wrong number of parameters.");
    QTest::newRow("Kd before newmtl")
        << QByteArray("mtllib x\n") << QByteArray("Kd 1 1 1\n")
        << materialError(0, "parseMatDiffuse", "No current material.");
    QTest::newRow("illum before newmtl")
        << QByteArray("mtllib x\n") << QByteArray("illum 2\n")
        << materialError(0, "parseMatIllum", "No current material.");
    QTest::newRow("newmtl without name")
        << QByteArray("mtllib x\n") << QByteArray("newmtl")
        << materialError(0, "parseMatName", "Wrong number of parameters.");
    QTest::newRow("illum without value")
        << QByteArray("mtllib x\n") << QByteArray("newmtl a\nillum")
        << materialError(1, "parseMatIllum", "Wrong number of parameters.");
}

// A successful load returns an empty string, so a row whose file is wrongly accepted fails here as
// well.
void ModelLoaderTest::refusesMalformedFiles()
{
    QFETCH(QByteArray, obj);
    QFETCH(QByteArray, mtl);
    QFETCH(QString, message);
    QCOMPARE(load(obj, mtl), message);
}

void ModelLoaderTest::readsTheTablesOfAMesh()
{
    QCOMPARE(load(triangleObj), QString());
    QCOMPARE(m_model.positions,
             (QVector<QVector3D>{QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}));
    QCOMPARE(m_model.normals,
             (QVector<QVector3D>{QVector3D(0, 0, 1), QVector3D(0, 1, 0), QVector3D(1, 0, 0)}));
    // An index is the normal's number in the file less one, and it addresses positions and normals
    // alike. The corner 2/1/2 gives index 1, where vertex 2 and normal 2 are found.
    QCOMPARE(m_model.indices, (QVector<quint16>{0, 1, 2}));
    QCOMPARE(m_model.meshes.keys(), QStringList{"tire"});
    const Mesh &tire = *m_model.meshes["tire"];
    QCOMPARE(tire.name, QString("tire"));
    QCOMPARE(tire.firstIndex, 0);
    QCOMPARE(tire.indexCount, 3);
    QCOMPARE(tire.materialName, QString("black"));
    QCOMPARE(m_model.groups.keys(), QStringList{"wheel"});
    QCOMPARE(m_model.groups["wheel"]->meshNames, QStringList{"tire"});
    QVERIFY(m_model.groups["wheel"]->transform.isIdentity());
    QCOMPARE(m_model.materials.keys(), QStringList{"black"});
    const Material &black = *m_model.materials["black"];
    QCOMPARE(black.illumination, quint16(2));
    // The file gives three numbers; the fourth component is expected to be filled in as 1.
    QCOMPARE(black.diffuse, QVector4D(0.1f, 0.2f, 0.3f, 1.0f));
    QCOMPARE(black.ambient, QVector4D(0.4f, 0.5f, 0.6f, 1.0f));
    QCOMPARE(black.transmissionFilter, QVector4D(1, 1, 1, 1));
}

void ModelLoaderTest::namingLinesInEitherOrderGiveTheSameMesh_data()
{
    QTest::addColumn<QByteArray>("namingLine");
    QTest::addColumn<QString>("meshName");
    QTest::newRow("mesh first") << QByteArray("g mesh_tire group_wheel\n") << "tire";
    QTest::newRow("group first") << QByteArray("g group_wheel mesh_tire\n") << "tire";
    // The name is the part between the first and the second underscore, so mesh_front_tire is
    // filed as "front" and the rest is dropped.
    QTest::newRow("name ends at the second underscore") << QByteArray("g mesh_front_tire group_wheel\n")
                                                        << "front";
    // The mesh name stands last here, directly before the carriage return, which must not become
    // part of the name.
    QTest::newRow("carriage return") << QByteArray("g group_wheel mesh_tire\r\n") << "tire";
}

void ModelLoaderTest::namingLinesInEitherOrderGiveTheSameMesh()
{
    QFETCH(QByteArray, namingLine);
    QFETCH(QString, meshName);
    QByteArray obj = triangleObj;
    // Only the naming line is exchanged, in a copy; the face and usemtl lines after it must still
    // reach the mesh under its new name.
    obj.replace("g mesh_tire group_wheel\n", namingLine);
    QCOMPARE(load(obj), QString());
    QCOMPARE(m_model.meshes.keys(), QStringList{meshName});
    QCOMPARE(m_model.groups.keys(), QStringList{"wheel"});
    QCOMPARE(m_model.groups["wheel"]->meshNames, QStringList{meshName});
}

// The second "g default" begins another mesh before the first was given a name, so the first is
// filed under the empty string. The second has a mesh name but no group, which is accepted and
// leaves the groups empty.
void ModelLoaderTest::meshWithoutNamingLineIsFiledUnderTheEmptyName()
{
    QCOMPARE(load("g default\nv 1 2 3\ng default\nv 4 5 6\ng mesh_b\n"), QString());
    QCOMPARE(m_model.meshes.keys(), (QStringList{"", "b"}));
    QVERIFY(m_model.groups.isEmpty());
}

void ModelLoaderTest::readsOnlyTheFirstThreeCornersOfAFace()
{
    QByteArray obj = triangleObj;
    // Adds a fourth normal and a fourth vertex, so the extra corner 4/4/4 refers to things that
    // exist. It is then left out because it is the fourth, not because its numbers are out of
    // range.
    obj.replace("vn 1 0 0\n", "vn 1 0 0\nvn 1 1 0\n").replace("v 0 0 1\n", "v 0 0 1\nv 1 1 1\n");
    obj.replace("f 1/1/1 2/1/2 3/1/3\n", "f 1/1/1 2/1/2 3/1/3 4/4/4\n");
    QCOMPARE(load(obj), QString());
    QCOMPARE(m_model.indices, (QVector<quint16>{0, 1, 2}));
    QCOMPARE(m_model.meshes["tire"]->indexCount, 3);
}

// A second "newmtl black" neither adds a material nor makes black current again. Red stays
// current, so the last Kd turns red into 0 1 0 while black keeps 1 1 1.
void ModelLoaderTest::repeatedMaterialNameChangesTheEarlierCurrentMaterial()
{
    QCOMPARE(load(triangleObj, "newmtl black\nKd 1 1 1\nnewmtl red\nKd 1 0 0\nnewmtl black\nKd 0 1 0\n"),
             QString());
    QCOMPARE(m_model.materials["black"]->diffuse, QVector4D(1, 1, 1, 1));
    QCOMPARE(m_model.materials["red"]->diffuse, QVector4D(0, 1, 0, 1));
}

void ModelLoaderTest::readsTheMaterialFileOfTheModelWhateverMtllibNames()
{
    QByteArray obj = triangleObj;
    obj.replace("mtllib rolvan.mtl", "mtllib other.mtl");
    // This file exists and is valid, so finding only "black" afterwards shows that rolvan.mtl was
    // read and the name after mtllib was not followed.
    writeFile(m_dir->filePath("other.mtl"), "newmtl other\n");
    QCOMPARE(load(obj), QString());
    QCOMPARE(m_model.materials.keys(), QStringList{"black"});
}

// Tries carriage returns in one file at a time. If one were kept in a name, usemtl and newmtl
// would no longer give the same key and the mesh would lose its material.
void ModelLoaderTest::materialNamesMatchWithCarriageReturns()
{
    QByteArray crlfObj = triangleObj;
    crlfObj.replace("\n", "\r\n");
    QCOMPARE(load(crlfObj, blackMtl), QString());
    QCOMPARE(m_model.meshes["tire"]->materialName, QString("black"));
    QVERIFY(m_model.materials.contains("black"));
    // The last number on a vertex line stands directly before the carriage return and must still
    // be read.
    QCOMPARE(m_model.positions[2], QVector3D(0, 0, 1));

    init();
    QByteArray crlfMtl = blackMtl;
    crlfMtl.replace("\n", "\r\n");
    QCOMPARE(load(triangleObj, crlfMtl), QString());
    QVERIFY(m_model.materials.contains(m_model.meshes["tire"]->materialName));
    QCOMPARE(m_model.materials["black"]->diffuse, QVector4D(0.1f, 0.2f, 0.3f, 1.0f));
}

void ModelLoaderTest::longLineCountsAsSeveralLines()
{
    // 150 characters: the first 99 and then the other 51 with the line feed.
    const QByteArray longLine = "#" + QByteArray(148, 'x') + "\n";
    QCOMPARE(load("g default\n" + longLine + "v 1 2\n"),
             geometryError(3, "parseObjVertex", "Wrong number of parameters."));
    const QByteArray longVertex = "v 1" + QByteArray(95, ' ') + " 2 3\n";
    QCOMPARE(load("g default\n" + longVertex),
             geometryError(1, "parseObjVertex", "Wrong number of parameters."));
}

// Loads the same model with and without a final line feed. Handling the last line twice would give
// 6 indices, and dropping it would give none.
void ModelLoaderTest::lastLineIsHandledOnce()
{
    QCOMPARE(load(triangleObj), QString());
    QCOMPARE(m_model.indices.size(), 3);
    init();
    QByteArray withoutFinalLineFeed = triangleObj;
    withoutFinalLineFeed.chop(1);
    QCOMPARE(load(withoutFinalLineFeed), QString());
    QCOMPARE(m_model.indices.size(), 3);
}

void ModelLoaderTest::positionsAreRelativeToTheMeshAndNotOverwritten()
{
    // The second mesh owns vertex 4 and normal 4. Its last face also pairs vertex 4 with normal 1,
    // which belongs to the first mesh; the position stored at index 0 must survive that.
    const QByteArray obj = triangleObj +
        "g default\n"
        "v 5 5 5\n"
        "vn 0 0 1\n"
        "g mesh_hub group_wheel\n"
        "usemtl black\n"
        "f 4/1/4 4/1/4 4/1/4\n"
        "f 4/1/4 4/1/1 4/1/4\n";
    QCOMPARE(load(obj), QString());
    QCOMPARE(m_model.positions.size(), 4);
    QCOMPARE(m_model.positions[3], QVector3D(5, 5, 5));
    QCOMPARE(m_model.positions[0], QVector3D(1, 0, 0)); // set by the first mesh, kept
    const Mesh &hub = *m_model.meshes["hub"];
    // The first mesh used indices 0 to 2, so this one starts at 3; two faces of three corners make
    // 6.
    QCOMPARE(hub.firstIndex, 3);
    QCOMPARE(hub.indexCount, 6);
    QCOMPARE(m_model.groups["wheel"]->meshNames, (QStringList{"tire", "hub"}));
}

// Both columns are relative to the temporary folder. An empty working folder means the temporary
// folder itself, from which the relative model folders are then found.
void ModelLoaderTest::findsTheFilesInTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("workingFolder");
    QTest::newRow("empty: the working folder") << "" << "models";
    QTest::newRow("relative folder") << "models" << "";
    QTest::newRow("folder ending in a slash") << "models/" << "";
    QTest::newRow("folder name outside Latin-1") << QString::fromUtf8("mod\u00e8les-\u65e5\u672c") << "";
}

void ModelLoaderTest::findsTheFilesInTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, workingFolder);
    const QString modelFolder = m_dir->filePath(folder.isEmpty() ? QStringLiteral("models") : folder);
    QVERIFY(QDir().mkpath(modelFolder));
    writeFile(modelFolder + "/rolvan.obj", triangleObj);
    writeFile(modelFolder + "/rolvan.mtl", blackMtl);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->filePath(workingFolder)));
    const QString result = loadInto(m_model, folder);
    // The working folder belongs to the whole process. It is set back before the comparisons,
    // because a failing QCOMPARE leaves the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(result, QString());
    QCOMPARE(m_model.meshes.keys(), QStringList{"tire"});
}

void ModelLoaderTest::refusesNormalsBeyondSixteenBitIndices()
{
    QByteArray obj = "g default\nv 1 2 3\n";
    for (int i = 0; i < 65537; ++i)
        obj += "vn 0 0 1\n";
    obj += "g mesh_big group_g\nf 1/1/65536 1/1/65536 1/1/65536\nf 1/1/65537 1/1/1 1/1/1\n";
    QCOMPARE(load(obj), geometryError(65541, "parseObjFace", "Normal index out of range."));
    // The indices of the first face remain and the refused face has added none.
    QCOMPARE(m_model.indices.size(), 3);
    QCOMPARE(m_model.indices.constLast(), quint16(65535));
}

void ModelLoaderTest::refusesFilesThatAreNoPlainFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const char *file : {"rolvan.obj", "rolvan.mtl"}) {
        // Two files and three kinds give six rows, so the material file is tested as well as the
        // object file.
        for (const char *kind : {"pipe", "device", "folder"})
            QTest::addRow("%s is a %s", file, kind) << file << kind;
    }
}

// A pipe or a device in place of a model file would keep the loader waiting for a
// writer or reading forever; like a folder, it is a file that cannot be opened.
void ModelLoaderTest::refusesFilesThatAreNoPlainFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    writeFile(m_dir->filePath("rolvan.obj"), triangleObj);
    writeFile(m_dir->filePath("rolvan.mtl"), blackMtl);
    const QString path = m_dir->filePath(file);
    // The good file must go first, since a pipe, link or folder cannot be created under a name
    // that is taken.
    QVERIFY(QFile::remove(path));
    if (kind == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(QDir().mkdir(path));
    // The message ends with the full path, so it also shows which of the two files was refused.
    QCOMPARE(loadInto(m_model, m_dir->path()), "Unable to find or open the file:\n" + path);
}

void ModelLoaderTest::readsTheShippedModel()
{
    QCOMPARE(loadInto(m_model, ROLVAN_MODEL_DIR), QString());
    QCOMPARE(m_model.groups.keys(), (QStringList{"static", "wheel"}));
    QCOMPARE(m_model.groups["wheel"]->meshNames, (QStringList{"tire", "spoke"}));
    QCOMPARE(m_model.groups["static"]->meshNames, (QStringList{"body", "pendulum"}));
    // One index addresses both tables, so they must be equally long.
    QCOMPARE(m_model.positions.size(), m_model.normals.size());
    for (const QSharedPointer<Mesh> &mesh : m_model.meshes) {
        QVERIFY(m_model.materials.contains(mesh->materialName));
        QVERIFY(mesh->indexCount > 0);
        // A face adds exactly three indices.
        QVERIFY(mesh->indexCount % 3 == 0);
    }
}

// The loader needs no window, so the test runs with a core application and without a display.
QTEST_GUILESS_MAIN(ModelLoaderTest)
#include "tst_modelloader.moc"
