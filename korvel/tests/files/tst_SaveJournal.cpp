// The record of a save that was killed while its files took their places: the
// open that finds it finishes the save, each file still beside its place taking
// it, and removes the record. Only a temporary file of a save that lies beside
// the file it was written for is ever moved: a record that names anything else,
// or that a running save holds, is not followed.
#include "files/SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A record as a save writes it: each file's temporary file and its place.
QByteArray record(const QList<QPair<QString, QString>> &renames)
{
    QByteArray text = "korvel unfinished save 1\n";
    for (const auto &rename : renames)
        text += "replace" + QByteArray(1, '\0') + QFile::encodeName(rename.first) + '\0'
            + QFile::encodeName(rename.second) + '\0';
    return text;
}

} // namespace

class TestSaveJournal : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = QFileInfo(m_dir->path()).canonicalFilePath();
        writeAll(path("a.txt"), "old a");
        writeAll(path(".a.txt.korvel-save-Ab12Cd"), "new a");
        writeAll(path("b.txt"), "new b");
    }

    void aKilledSaveIsFinished()
    {
        writeAll(SaveJournal::pathIn(m_folder),
                 record({{path(".a.txt.korvel-save-Ab12Cd"), path("a.txt")},
                         {path(".b.txt.korvel-save-Zz99Yy"), path("b.txt")}}));
        const SaveJournal::Completion completion = SaveJournal::complete(m_folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Completed);
        QCOMPARE(completion.placed, 1);
        QCOMPARE(completion.recorded, 2);
        QCOMPARE(readAll(path("a.txt")), QByteArray("new a"));
        QCOMPARE(readAll(path("b.txt")), QByteArray("new b"));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "b.txt"}));
    }

    void noRecordNothingToDo()
    {
        QCOMPARE(SaveJournal::complete(m_folder).state, SaveJournal::Completion::None);
        QCOMPARE(readAll(path("a.txt")), QByteArray("old a"));
    }

    void aRecordOfOtherFilesIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QString temporary = ".a.txt.korvel-save-Ab12Cd";
        QTest::newRow("a file of the user's") << record({{path("b.txt"), path("a.txt")}});
        QTest::newRow("another file's temporary") << record({{path(temporary), path("b.txt")}});
        QTest::newRow("another folder's") << record({{path(temporary), path("sub/a.txt")}});
        QTest::newRow("a relative place") << record({{temporary, "a.txt"}});
        QTest::newRow("a short name") << record({{path(".a.txt.korvel-save-Ab12"), path("a.txt")}});
        QTest::newRow("a place in the name") << record({{path(".a.txt.korvel-save-../../x"), path("a.txt")}});
        QTest::newRow("no record") << QByteArray("rm -rf /\n");
        QTest::newRow("a record cut short") << record({{path(temporary), path("a.txt")}}).chopped(1);
    }

    void aRecordOfOtherFilesIsNotFollowed()
    {
        QFETCH(QByteArray, text);
        writeAll(SaveJournal::pathIn(m_folder), text);
        const SaveJournal::Completion completion = SaveJournal::complete(m_folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Failed);
        QCOMPARE(completion.failedPath, SaveJournal::pathIn(m_folder));
        QCOMPARE(completion.placed, 0);
        QCOMPARE(readAll(path("a.txt")), QByteArray("old a"));
        QCOMPARE(readAll(path("b.txt")), QByteArray("new b"));
        QCOMPARE(readAll(path(".a.txt.korvel-save-Ab12Cd")), QByteArray("new a"));
        QCOMPARE(readAll(SaveJournal::pathIn(m_folder)), text);
    }

    // A designer that opens the project while another saves it leaves that save alone.
    void aRunningSaveIsLeftAlone()
    {
        const QByteArray text = record({{path(".a.txt.korvel-save-Ab12Cd"), path("a.txt")}});
        writeAll(SaveJournal::pathIn(m_folder), text);
        QFile held(SaveJournal::pathIn(m_folder));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
        QCOMPARE(SaveJournal::complete(m_folder).state, SaveJournal::Completion::Running);
        QCOMPARE(readAll(path("a.txt")), QByteArray("old a"));
        QCOMPARE(readAll(SaveJournal::pathIn(m_folder)), text);
    }

    // A file that cannot take its place now keeps the record, for the next open.
    void aFileThatCannotTakeItsPlaceKeepsTheRecord()
    {
        QVERIFY(QFile::remove(path("a.txt")));
        QVERIFY(QDir().mkpath(path("a.txt/inside")));
        const QByteArray text = record({{path(".a.txt.korvel-save-Ab12Cd"), path("a.txt")}});
        writeAll(SaveJournal::pathIn(m_folder), text);
        const SaveJournal::Completion completion = SaveJournal::complete(m_folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Failed);
        QCOMPARE(completion.failedPath, path("a.txt"));
        QCOMPARE(completion.error, qt_error_string(EISDIR));
        QCOMPARE(readAll(SaveJournal::pathIn(m_folder)), text);
        QCOMPARE(readAll(path(".a.txt.korvel-save-Ab12Cd")), QByteArray("new a"));
    }

private:
    QString path(const QString &name) const { return m_folder + '/' + name; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestSaveJournal)
#include "tst_SaveJournal.moc"
