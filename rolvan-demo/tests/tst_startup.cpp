#include "app/startup.h"

#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void modelFolderFromArguments_data();
    void modelFolderFromArguments();
    void opensMaximizedFromThreeQuartersOfTheDesktop_data();
    void opensMaximizedFromThreeQuartersOfTheDesktop();
};

void StartupTest::modelFolderFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no argument") << QStringList{"RolvanDemo"} << "";
    QTest::newRow("folder") << QStringList{"RolvanDemo", "--model-dir=models"} << "models";
    QTest::newRow("two arguments") << QStringList{"RolvanDemo", "--model-dir=models", "x"} << "";
    QTest::newRow("second = ends the folder") << QStringList{"RolvanDemo", "--model-dir=a=b"} << "a";
    QTest::newRow("doubled = counts as one") << QStringList{"RolvanDemo", "--model-dir==models"} << "models";
    QTest::newRow("capitals") << QStringList{"RolvanDemo", "--MODEL-DIR=models"} << "";
    QTest::newRow("bare folder") << QStringList{"RolvanDemo", "models"} << "";
    QTest::newRow("option alone") << QStringList{"RolvanDemo", "--model-dir"} << "";
    QTest::newRow("option with empty folder") << QStringList{"RolvanDemo", "--model-dir="} << "";
    QTest::newRow("folder outside Latin-1")
        << QStringList{"RolvanDemo", QString::fromUtf8("--model-dir=/tmp/mod\u00e8les-\u65e5\u672c")}
        << QString::fromUtf8("/tmp/mod\u00e8les-\u65e5\u672c");
}

void StartupTest::modelFolderFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QCOMPARE(::modelFolderFromArguments(arguments), folder);
}

void StartupTest::opensMaximizedFromThreeQuartersOfTheDesktop_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("exactly 75 %") << QSize(750, 1000) << true;
    QTest::newRow("74.9 %") << QSize(749, 1000) << false;
    QTest::newRow("small") << QSize(700, 700) << false;
    QTest::newRow("larger than the desktop") << QSize(1200, 1100) << true;
}

void StartupTest::opensMaximizedFromThreeQuartersOfTheDesktop()
{
    QFETCH(QSize, window);
    QFETCH(bool, maximized);
    QCOMPARE(opensMaximized(window, QSize(1000, 1000)), maximized);
}

QTEST_APPLESS_MAIN(StartupTest)
#include "tst_startup.moc"
