#include "model/rolvan.h"
#include "testmodel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QByteArray twoGroupsObj =
    "mtllib rolvan.mtl\n"
    "g default\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
    "g mesh_tire group_wheel\nusemtl black\nf 1/1/1 2/1/2 3/1/3\n"
    "g default\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
    "g mesh_body group_static\nusemtl black\nf 4/1/4 5/1/5 6/1/6\n";

QString loadRolvan(const QByteArray &obj, const QByteArray &mtl)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("rolvan.obj"), obj);
    writeFile(dir.filePath("rolvan.mtl"), mtl);
    try {
        Rolvan model(nullptr, dir.path());
    } catch (const QString &text) {
        return text;
    }
    return QString();
}

} // namespace

class RolvanTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void normalizesAngles_data();
    void normalizesAngles();
    void storesTheStateOfAPacket();
    void ignoresStatesThatAreNotFinite();
    void rollsTheWheelWithTheDistance_data();
    void rollsTheWheelWithTheDistance();
    void wheelStandsStillWithoutRadius();
    void hugeDistanceJumpsKeepTheWheelInRange();
    void rotatesTheViewByDisplacements();
    void cameraPresetsResetXAndYOnly();
    void refusesModelsItCannotDraw_data();
    void refusesModelsItCannotDraw();
    void reportsAMissingModelFile();

private:
    std::unique_ptr<Rolvan> m_model;
};

void RolvanTest::init()
{
    m_model = std::make_unique<Rolvan>(nullptr, ROLVAN_MODEL_DIR);
}

void RolvanTest::normalizesAngles_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<float>("normalized");
    QTest::newRow("-90") << -90.0 << 270.0f;
    QTest::newRow("720") << 720.0 << 360.0f;
    QTest::newRow("360") << 360.0 << 360.0f;
    QTest::newRow("359.5") << 359.5 << 359.5f;
    QTest::newRow("-360") << -360.0 << 0.0f;
    QTest::newRow("-1") << -1.0 << 359.0f;
    QTest::newRow("1000.5") << 1000.5 << 280.5f;
    QTest::newRow("largest packet angle") << 8388607.99609375 << 248.0f;
    QTest::newRow("NaN") << std::nan("") << 0.0f;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0.0f;
    QTest::newRow("beyond float") << 1e300 << 0.0f;
}

void RolvanTest::normalizesAngles()
{
    QFETCH(double, angle);
    QFETCH(float, normalized);
    QCOMPARE(normalizedAngle(angle), normalized);
}

void RolvanTest::storesTheStateOfAPacket()
{
    m_model->setData(-90, 12.5, 1234.9, 0.25);
    QCOMPARE(m_model->angle(), 270.0f);
    QCOMPARE(m_model->distance(), 12.5f);
    QCOMPARE(m_model->time(), 1234);
    QCOMPARE(m_model->radius(), 0.25f);
}

void RolvanTest::ignoresStatesThatAreNotFinite()
{
    m_model->setData(10, 1, 100, 0.5);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    m_model->setData(nan, 2, 200, 0.5);
    m_model->setData(20, inf, 200, 0.5);
    m_model->setData(20, 2, -inf, 0.5);
    m_model->setData(20, 2, 200, nan);
    QCOMPARE(m_model->angle(), 10.0f);
    QCOMPARE(m_model->distance(), 1.0f);
    QCOMPARE(m_model->time(), 100);
    QCOMPARE(m_model->radius(), 0.5f);
}

void RolvanTest::rollsTheWheelWithTheDistance_data()
{
    QTest::addColumn<float>("startAngle");
    QTest::addColumn<double>("distanceStep");
    QTest::addColumn<float>("wheelAngle");
    QTest::newRow("2 radians are 114 whole degrees") << 0.0f << 0.5 << 114.0f;
    QTest::newRow("less than a degree forward is lost") << 10.0f << 0.004 << 10.0f;
    QTest::newRow("less than a degree back turns one degree") << 10.0f << -0.004 << 9.0f;
    QTest::newRow("less than a degree back at 0 stays") << 0.0f << -0.004 << 0.0f;
    QTest::newRow("a degree back from 0") << 0.0f << -0.0055 << 359.0f;
}

void RolvanTest::rollsTheWheelWithTheDistance()
{
    QFETCH(float, startAngle);
    QFETCH(double, distanceStep);
    QFETCH(float, wheelAngle);
    const double radius = 0.25;
    const double startDistance = (startAngle + 0.5) / 57.295780490442965 * radius;
    m_model->setData(0, startDistance, 0, radius);
    m_model->step();
    QCOMPARE(m_model->wheelAngle(), startAngle);
    m_model->setData(0, startDistance + distanceStep, 40, radius);
    m_model->step();
    QCOMPARE(m_model->wheelAngle(), wheelAngle);
    QMatrix4x4 expected;
    expected.rotate(-wheelAngle, 0, 0, 1);
    QCOMPARE(m_model->groups["wheel"]->transform, expected);
}

void RolvanTest::wheelStandsStillWithoutRadius()
{
    m_model->step(); // before the first packet
    QCOMPARE(m_model->wheelAngle(), 0.0f);
    m_model->setData(0, 3, 40, 0);
    m_model->step();
    QCOMPARE(m_model->wheelAngle(), 0.0f);
}

void RolvanTest::hugeDistanceJumpsKeepTheWheelInRange()
{
    const double smallestRadius = 1.0 / 256;
    for (double distance : {8388607.0, -8388608.0, 8388607.0, 0.5}) {
        m_model->setData(0, distance, 0, smallestRadius);
        m_model->step();
        QVERIFY(m_model->wheelAngle() >= 0 && m_model->wheelAngle() <= 360);
        QCOMPARE(m_model->wheelAngle(), std::trunc(m_model->wheelAngle()));
    }
}

void RolvanTest::rotatesTheViewByDisplacements()
{
    m_model->setXDispRotation(2);
    m_model->setYDispRotation(-1);
    QCOMPARE(m_model->xRotation(), 2.0f);
    QCOMPARE(m_model->yRotation(), 150.0f + 359.0f);
    m_model->setZDispRotation(5);
    QCOMPARE(m_model->zRotation(), 20.0f);
    m_model->setZDispRotation(0);
    QCOMPARE(m_model->zRotation(), 20.0f);
    m_model->setZDispRotation(-5);
    QCOMPARE(m_model->zRotation(), 20.0f - 330.0f);
}

void RolvanTest::cameraPresetsResetXAndYOnly()
{
    QCOMPARE(m_model->xRotation(), 0.0f);
    QCOMPARE(m_model->yRotation(), 150.0f);
    m_model->setXDispRotation(30);
    m_model->setZDispRotation(5);
    m_model->camera(1);
    QCOMPARE(m_model->xRotation(), 0.0f);
    QCOMPARE(m_model->yRotation(), 40.0f);
    QCOMPARE(m_model->zRotation(), 20.0f);
    m_model->camera(2);
    QCOMPARE(m_model->yRotation(), 40.0f);
    m_model->camera(0);
    QCOMPARE(m_model->yRotation(), 150.0f);
}

void RolvanTest::refusesModelsItCannotDraw_data()
{
    QTest::addColumn<QByteArray>("obj");
    QTest::addColumn<QByteArray>("mtl");
    QTest::addColumn<QString>("message");
    QByteArray noStatic = twoGroupsObj;
    noStatic.replace("group_static", "group_body");
    QByteArray lostMesh = twoGroupsObj;
    lostMesh.replace("g mesh_body group_static\n", "g mesh_body group_static\ng mesh_other\n");
    QTest::newRow("complete") << twoGroupsObj << QByteArray("newmtl black\n") << QString();
    QTest::newRow("no groups at all") << QByteArray("g default\nv 1 2 3\n") << QByteArray() << QString();
    QTest::newRow("no static group") << noStatic << QByteArray("newmtl black\n")
                                     << "The model has no group \"static\".";
    QTest::newRow("undefined material") << twoGroupsObj << QByteArray("newmtl white\n")
                                        << "The model has no material \"black\" for the mesh \"tire\".";
    QTest::newRow("mesh renamed after it joined its group") << lostMesh << QByteArray("newmtl black\n")
                                                            << "The model has no mesh \"body\".";
}

void RolvanTest::refusesModelsItCannotDraw()
{
    QFETCH(QByteArray, obj);
    QFETCH(QByteArray, mtl);
    QFETCH(QString, message);
    QCOMPARE(loadRolvan(obj, mtl), message);
}

void RolvanTest::reportsAMissingModelFile()
{
    QTemporaryDir empty;
    try {
        Rolvan model(nullptr, empty.path());
        QFAIL("a missing model was read");
    } catch (const QString &text) {
        QCOMPARE(text, "Unable to find or open the file:\n" + empty.path() + "/rolvan.obj");
    }
}

QTEST_GUILESS_MAIN(RolvanTest)
#include "tst_rolvan.moc"
