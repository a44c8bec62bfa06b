// The record of a save that was killed while its files took their places: the
// open that finds it finishes the save, each file still beside its place taking
// it, and removes the record. Only a temporary file of a save that lies beside
// the file it was written for is ever moved: a record that names anything else,
// or that a running save holds, is not followed. The record belongs to the
// folder it lies in: a copy of the folder, or the folder moved, finishes its own
// save with its own files, and only when every file's new bytes are there;
// otherwise nothing changes, in it or anywhere else.
#include "files/AtomicFile.h"
#include "files/SaveJournal.h"
#include "files/SaveRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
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

// A record as the Korvel before wrote it: each file's kind, place in the
// folder, temporary file's name and the digest of its new bytes.
QByteArray recordWithoutReplaced(const QList<QStringList> &entries)
{
    QByteArray text = "korvel unfinished save 2\n";
    for (const QStringList &entry : entries) {
        for (const QString &field : entry)
            text += field.toUtf8() + '\0';
    }
    return text;
}

// Every entry under the folder, hidden ones too, with its bytes, or the target
// of a link.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        files.insert(path.mid(folder.size() + 1), info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                                                  : info.isDir()   ? QByteArray("(folder)")
                                                                   : readAll(path));
    }
    return files;
}

// Copies the folder as cp -a does: hidden files too, links as links.
void copyFolder(const QString &from, const QString &to)
{
    QVERIFY(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + '/' + it.fileName();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            QVERIFY(QFile::link(QFile::symLinkTarget(source), target));
        else if (info.isDir())
            copyFolder(source, target);
        else
            QVERIFY(QFile::copy(source, target));
    }
}

// The new bytes of a file of a save, by its place in the project folder.
struct SavedFile
{
    QString place;
    QByteArray bytes;
};

// What a save of the files into the project folder leaves when it is killed once
// its record is written and the first `placed` files have taken their places.
// Returns the temporary files, in the order of the files.
QStringList leaveKilledSave(const QString &folder, const QList<SavedFile> &files, int placed)
{
    QList<SaveJournal::Entry> entries;
    QStringList temporaries;
    for (const SavedFile &file : files) {
        const QString path = folder + '/' + file.place;
        const QString target = AtomicFile::replacedFile(path);
        const QString name = QFileInfo(target).fileName();
        const QString temporary = QFileInfo(target).absolutePath() + '/'
            + QFile::decodeName(AtomicFile::temporaryName(QFile::encodeName(name))).replace("XXXXXX", "Kq7Z2w");
        writeAll(temporary, file.bytes);
        entries << SaveJournal::Entry{QFile::encodeName(temporary), QFile::encodeName(target), QFile::encodeName(path),
                                      SaveRecord::digestOf(file.bytes), QByteArray(), !QFileInfo::exists(path)};
        temporaries << temporary;
    }
    QByteArray record;
    {
        SaveJournal journal;
        QString error;
        if (!journal.begin(folder, entries, &error)) {
            qWarning("%s", qPrintable(error));
            return QStringList();
        }
        record = readAll(SaveJournal::pathIn(folder));
    }
    writeAll(SaveJournal::pathIn(folder), record);
    for (int file = 0; file < placed; ++file)
        std::rename(entries.at(file).temporary.constData(), entries.at(file).target.constData());
    return temporaries;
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
        QTest::newRow("a way out of the folder")
            << record({{path("../.a.txt.korvel-save-Ab12Cd"), path("../a.txt")}});
        QTest::newRow("no record") << QByteArray("rm -rf /\n");
        QTest::newRow("a record cut short") << record({{path(temporary), path("a.txt")}}).chopped(1);
    }

    void aRecordOfOtherFilesIsNotFollowed()
    {
        QFETCH(QByteArray, text);
        writeAll(SaveJournal::pathIn(m_folder), text);
        const SaveJournal::Completion completion = SaveJournal::complete(m_folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Refused);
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

    // A copy of the folder, or the folder moved, finishes its own save with its
    // own files however many had taken their places; the folder it came from
    // keeps its files as they are, or the copy's open changes none of them.
    void aCopyOrAMoveFinishesItsOwnSave_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("placed");
        for (const bool moved : {false, true}) {
            for (int placed = 0; placed <= 3; ++placed)
                QTest::addRow("%s, %d placed", moved ? "moved" : "copied", placed) << moved << placed;
        }
    }

    void aCopyOrAMoveFinishesItsOwnSave()
    {
        QFETCH(bool, moved);
        QFETCH(int, placed);
        const QString original = project("original");
        QCOMPARE(leaveKilledSave(original, {{"c.txt", "new c"}, {"a.txt", "new a"}, {"Sub/b.txt", "new b"}}, placed).size(), 3);
        const QMap<QString, QByteArray> left = tree(original);
        const QString copy = path("copy");
        if (moved)
            QVERIFY(QDir().rename(original, copy));
        else
            copyFolder(original, copy);
        const SaveJournal::Completion completion = SaveJournal::complete(copy);
        QCOMPARE(completion.state, SaveJournal::Completion::Completed);
        QCOMPARE(completion.placed, 3 - placed);
        QCOMPARE(completion.recorded, 3);
        const QMap<QString, QByteArray> saved{{"a.txt", "new a"}, {"Sub", "(folder)"}, {"Sub/b.txt", "new b"}, {"c.txt", "new c"}};
        QCOMPARE(tree(copy), saved);
        const QMap<QString, QByteArray> nothing;
        QCOMPARE(tree(original), moved ? nothing : left);
    }

    // A record whose new bytes are not all there, or whose files would lie
    // outside the folder, changes nothing, in the folder or out of it, and says
    // which file and why; the temporary files, which may hold the only copy of
    // a new text, stay.
    void aRecordWithoutAllItsFilesChangesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("placed");
        QTest::addColumn<QString>("failedPlace");
        QTest::newRow("a temporary file left out of the copy") << "drop b" << 1 << "Sub/b.txt";
        QTest::newRow("a temporary file with other bytes") << "edit b" << 0 << "Sub/b.txt";
        QTest::newRow("a folder that leads to the original") << "link Sub" << 0 << "Sub/b.txt";
        QTest::newRow("a folder left out of the copy") << "drop Sub" << 1 << "Sub/b.txt";
        QTest::newRow("a record of whole paths in the original") << "whole paths" << 0 << ".korvel-unfinished-save";
    }

    void aRecordWithoutAllItsFilesChangesNothing()
    {
        QFETCH(QString, change);
        QFETCH(int, placed);
        QFETCH(QString, failedPlace);
        const QString original = project("original");
        const QStringList temporaries =
            leaveKilledSave(original, {{"a.txt", "new a"}, {"Sub/b.txt", "new b"}}, placed);
        QCOMPARE(temporaries.size(), 2);
        const QString copy = path("copy");
        copyFolder(original, copy);
        const QString copiedB = copy + "/Sub/" + QFileInfo(temporaries.at(1)).fileName();
        if (change == "drop b") {
            QVERIFY(QFile::remove(copiedB));
        } else if (change == "edit b") {
            writeAll(copiedB, "other b");
        } else if (change == "drop Sub") {
            QVERIFY(QDir(copy + "/Sub").removeRecursively());
        } else if (change == "link Sub") {
            QVERIFY(QDir(copy + "/Sub").removeRecursively());
            QVERIFY(QFile::link(original + "/Sub", copy + "/Sub"));
        } else {
            writeAll(SaveJournal::pathIn(copy), record({{temporaries.at(0), original + "/a.txt"},
                                                         {temporaries.at(1), original + "/Sub/b.txt"}}));
        }
        const QMap<QString, QByteArray> copied = tree(copy);
        const QMap<QString, QByteArray> left = tree(original);
        const SaveJournal::Completion completion = SaveJournal::complete(copy);
        QCOMPARE(completion.state, SaveJournal::Completion::Refused);
        QCOMPARE(completion.failedPath, copy + '/' + failedPlace);
        QVERIFY(!completion.error.isEmpty());
        QCOMPARE(completion.placed, 0);
        if (change == "whole paths")
            QVERIFY2(completion.error.contains("copied or moved"), qPrintable(completion.error));
        QCOMPARE(tree(copy), copied);
        QCOMPARE(tree(original), left);
    }

    // A source that a link of the folder leads to elsewhere takes its new bytes
    // there, beside which the save wrote them, and the link stays a link.
    void aLinkedFileIsFinishedThroughItsLink()
    {
        writeAll(path("elsewhere/shared.c"), "old s");
        const QString folder = project("linking");
        QVERIFY(QFile::link(path("elsewhere/shared.c"), folder + "/s.c"));
        QCOMPARE(leaveKilledSave(folder, {{"a.txt", "new a"}, {"s.c", "new s"}}, 0).size(), 2);
        QVERIFY(QFileInfo::exists(path("elsewhere/.shared.c.korvel-save-Kq7Z2w")));
        const SaveJournal::Completion completion = SaveJournal::complete(folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Completed);
        QCOMPARE(completion.placed, 2);
        QCOMPARE(readAll(path("elsewhere/shared.c")), QByteArray("new s"));
        QVERIFY(QFileInfo(folder + "/s.c").isSymLink());
        const QMap<QString, QByteArray> elsewhere{{"shared.c", "new s"}};
        QCOMPARE(tree(path("elsewhere")), elsewhere);
    }

    // A record that the Korvel before left, which does not tell the bytes each
    // file replaces, is followed as that Korvel followed it: every file whose
    // new bytes wait beside it takes them, and a file that holds other bytes
    // without its new ones beside it stops it.
    void aRecordOfTheKorvelBeforeIsFollowedAsItWas_data()
    {
        QTest::addColumn<bool>("bDropped");
        QTest::addColumn<int>("state");
        QTest::newRow("a placed, b waiting") << false << int(SaveJournal::Completion::Completed);
        QTest::newRow("b's new bytes gone") << true << int(SaveJournal::Completion::Refused);
    }

    void aRecordOfTheKorvelBeforeIsFollowedAsItWas()
    {
        QFETCH(bool, bDropped);
        QFETCH(int, state);
        const QString folder = project("before");
        writeAll(folder + "/a.txt", "new a");
        if (!bDropped)
            writeAll(folder + "/Sub/.b.txt.korvel-save-Ab12Cd", "new b");
        const QByteArray text = recordWithoutReplaced(
            {{"replace", "a.txt", ".a.txt.korvel-save-Zz99Yy", QString::fromLatin1(SaveRecord::digestOf("new a"))},
             {"replace", "Sub/b.txt", ".b.txt.korvel-save-Ab12Cd", QString::fromLatin1(SaveRecord::digestOf("new b"))}});
        writeAll(SaveJournal::pathIn(folder), text);
        const QMap<QString, QByteArray> left = tree(folder);
        const SaveJournal::Completion completion = SaveJournal::complete(folder);
        QCOMPARE(int(completion.state), state);
        if (bDropped) {
            QCOMPARE(completion.failedPath, folder + "/Sub/b.txt");
            QVERIFY2(completion.error.startsWith("what the save wrote for it is neither there nor in "
                                                 ".b.txt.korvel-save-Ab12Cd beside it"),
                     qPrintable(completion.error));
            QCOMPARE(tree(folder), left);
            return;
        }
        QCOMPARE(completion.placed, 1);
        const QMap<QString, QByteArray> saved{{"a.txt", "new a"}, {"Sub", "(folder)"}, {"Sub/b.txt", "new b"}};
        QCOMPARE(tree(folder), saved);
    }

    // A file that the user changed between the kill and the open holds neither
    // the bytes the save replaces nor its new ones: it is kept as it is, its
    // new bytes (while they are still beside it) under a name of their own that
    // the completion tells, and the rest of the save completes. The answer is
    // the same whether or not the file had taken its place.
    void aFileChangedSinceIsKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("placedBefore");
        for (const bool placedBefore : {false, true}) {
            const char *where = placedBefore ? "placed" : "pending";
            QTest::addRow("%s, edited", where) << "edit" << placedBefore;
            QTest::addRow("%s, deleted", where) << "delete" << placedBefore;
            QTest::addRow("%s, a folder in its place", where) << "folder" << placedBefore;
            QTest::addRow("%s, a link in its place", where) << "link" << placedBefore;
        }
        QTest::newRow("pending, edited, the name for its new bytes taken") << "edit, name taken" << false;
    }

    void aFileChangedSinceIsKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, placedBefore);
        const QString folder = project("p");
        QCOMPARE(leaveKilledSave(folder, {{"a.txt", "new a"}, {"Sub/b.txt", "new b"}, {"c.txt", "new c"}},
                                 placedBefore ? 1 : 0).size(), 3);
        const QString a = folder + "/a.txt";
        QMap<QString, QByteArray> expected{{"Sub", "(folder)"}, {"Sub/b.txt", "new b"}, {"c.txt", "new c"}};
        if (change.startsWith("edit")) {
            writeAll(a, "mine");
            expected.insert("a.txt", "mine");
        } else if (change == "folder") {
            QVERIFY(QFile::remove(a));
            QVERIFY(QDir().mkpath(a));
            expected.insert("a.txt", "(folder)");
        } else if (change == "link") {
            QVERIFY(QFile::remove(a));
            QVERIFY(QFile::link("Sub/b.txt", a));
            expected.insert("a.txt", "-> " + QFile::encodeName(folder + "/Sub/b.txt"));
        } else {
            QVERIFY(QFile::remove(a));
        }
        QString newBytes;
        if (!placedBefore) {
            newBytes = a + ".unfinished-save";
            if (change.endsWith("name taken")) {
                writeAll(newBytes, "the user's own");
                expected.insert("a.txt.unfinished-save", "the user's own");
                newBytes += "-2";
            }
            expected.insert(newBytes.mid(folder.size() + 1), "new a");
        }
        const SaveJournal::Completion completion = SaveJournal::complete(folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Completed);
        QCOMPARE(completion.placed, 2);
        QCOMPARE(completion.recorded, 3);
        QCOMPARE(completion.kept.size(), 1);
        QCOMPARE(completion.kept.first().path, a);
        QCOMPARE(completion.kept.first().deleted, change == "delete");
        QCOMPARE(completion.kept.first().newBytes, newBytes);
        QCOMPARE(tree(folder), expected);
    }

    // A record that ends anywhere before its end, or has any byte changed,
    // changes nothing and keeps the temporary files; it says that the record
    // is cut short or damaged (or, changed in its first line, that it is no
    // record of a save).
    void aRecordCutOrDamagedChangesNothing()
    {
        const QString folder = project("p");
        QCOMPARE(leaveKilledSave(folder, {{"a.txt", "new a"}, {"Sub/b.txt", "new b"}, {"c.txt", "new c"}}, 1).size(), 3);
        const QString recordPath = SaveJournal::pathIn(folder);
        const QByteArray whole = readAll(recordPath);
        const int firstLine = whole.indexOf('\n') + 1;
        QMap<QString, QByteArray> left = tree(folder);
        left.remove(".korvel-unfinished-save");
        const auto refusedAlike = [&](const QByteArray &record, bool inFirstLine) {
            writeAll(recordPath, record);
            const SaveJournal::Completion completion = SaveJournal::complete(folder);
            QCOMPARE(completion.state, SaveJournal::Completion::Refused);
            QCOMPARE(completion.failedPath, recordPath);
            QVERIFY2(completion.error.startsWith("it is cut short or damaged: ")
                         || (inFirstLine && completion.error == "it is no record that a save of Korvel writes."),
                     qPrintable(completion.error));
            QMap<QString, QByteArray> found = tree(folder);
            QCOMPARE(found.take(".korvel-unfinished-save"), record);
            QCOMPARE(found, left);
        };
        for (int size = 0; size < whole.size(); ++size) {
            refusedAlike(whole.left(size), false);
            if (QTest::currentTestFailed())
                return qInfo("cut to %d bytes of %d", size, int(whole.size()));
        }
        for (int at = 0; at < whole.size(); ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged.at(at) ^ 0x04);
            refusedAlike(damaged, at < firstLine);
            if (QTest::currentTestFailed())
                return qInfo("byte %d of %d changed", at, int(whole.size()));
        }
        writeAll(recordPath, whole);
        QCOMPARE(SaveJournal::complete(folder).state, SaveJournal::Completion::Completed);
    }

    // A record whose closing digest holds but whose entries are not those of
    // a save, and bytes of every kind, are no record.
    void recordsThatNoSaveWritesAreNoRecords_data()
    {
        QTest::addColumn<QList<QByteArray>>("fields");
        const QByteArray digest = SaveRecord::digestOf("new");
        const QByteArray name = ".a.txt.korvel-save-Ab12Cd";
        QTest::newRow("another kind") << QList<QByteArray>{"remove", "a.txt", name, digest, digest};
        QTest::newRow("a step out") << QList<QByteArray>{"replace", "../a.txt", name, digest, digest};
        QTest::newRow("a whole path") << QList<QByteArray>{"replace", "/a.txt", name, digest, digest};
        QTest::newRow("an empty step") << QList<QByteArray>{"replace", "Sub//a.txt", name, digest, digest};
        QTest::newRow("no place") << QList<QByteArray>{"replace", "", name, digest, digest};
        QTest::newRow("a folder in the name") << QList<QByteArray>{"replace", "a.txt", "x/" + name, digest, digest};
        QTest::newRow("no new digest") << QList<QByteArray>{"replace", "a.txt", name, "", digest};
        QTest::newRow("a short digest") << QList<QByteArray>{"replace", "a.txt", name, digest.left(63), digest};
        QTest::newRow("capitals in a digest") << QList<QByteArray>{"replace", "a.txt", name, digest.toUpper(), digest};
        QTest::newRow("a field too few") << QList<QByteArray>{"replace", "a.txt", name, digest};
        QTest::newRow("a field too many") << QList<QByteArray>{"replace", "a.txt", name, digest, digest, digest};
    }

    void recordsThatNoSaveWritesAreNoRecords()
    {
        QFETCH(QList<QByteArray>, fields);
        QByteArray record = "korvel unfinished save 3\n";
        for (const QByteArray &field : fields)
            record += field + '\0';
        record += "end " + SaveRecord::digestOf(record) + '\n';
        const SaveRecord::Reading reading = SaveRecord::read(record);
        QVERIFY(!reading.whole);
        QCOMPARE(reading.problem, QString("it is no record that a save of Korvel writes."));
        // The same entry, well formed, is read.
        SaveRecord::Entry entry;
        entry.place = "a.txt";
        entry.temporary = ".a.txt.korvel-save-Ab12Cd";
        entry.newDigest = SaveRecord::digestOf("new");
        const SaveRecord::Reading good = SaveRecord::read(SaveRecord::bytesOf({entry}));
        QVERIFY(good.whole);
        QCOMPARE(good.entries.size(), 1);
        QCOMPARE(good.entries.first().replacedDigest, QByteArray());
    }

    // Whatever the bytes, reading them ends with an answer.
    void anyBytesAreReadSafely()
    {
        QRandomGenerator random(79);
        SaveRecord::Entry entry;
        entry.place = "Sub/a.txt";
        entry.temporary = ".a.txt.korvel-save-Ab12Cd";
        entry.newDigest = SaveRecord::digestOf("new");
        entry.replacedDigest = SaveRecord::digestOf("old");
        const QByteArray whole = SaveRecord::bytesOf({entry, entry});
        const QList<QByteArray> starts{QByteArray(), "korvel unfinished save 1\n", "korvel unfinished save 2\n",
                                       "korvel unfinished save 3\n", whole.left(whole.size() / 2)};
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = starts.at(random.bounded(starts.size()));
            const int added = random.bounded(200);
            for (int i = 0; i < added; ++i)
                bytes += "\0/.a\n"[random.bounded(5)] ^ char(random.bounded(2) ? 0 : random.bounded(256));
            const SaveRecord::Reading reading = SaveRecord::read(bytes);
            QVERIFY(reading.whole || !reading.problem.isEmpty());
        }
        QVERIFY(SaveRecord::read(whole).whole);
    }

    // A save into a copy of the project puts a file of its own where a link of the
    // copy leads out of it; cut short, it completes: the bytes it replaces are those
    // the link led to, read the same way when the save is written and completed.
    void aSaveCutShortThatPutsAFileWhereALinkWasCompletes()
    {
        writeAll(path("elsewhere/shared.c"), "old s");
        const QString folder = project("relinked");
        const QString link = folder + "/s.c";
        QVERIFY(QFile::link(path("elsewhere/shared.c"), link));
        const QString temporary =
            folder + '/' + QFile::decodeName(AtomicFile::temporaryName("s.c")).replace("XXXXXX", "Kq7Z2w");
        writeAll(temporary, "new s");
        QByteArray record;
        {
            SaveJournal journal;
            QString error;
            QVERIFY2(journal.begin(folder,
                                   {{QFile::encodeName(temporary), QFile::encodeName(link), QFile::encodeName(link),
                                     SaveRecord::digestOf("new s"), QByteArray(), false}},
                                   &error),
                     qPrintable(error));
            record = readAll(SaveJournal::pathIn(folder));
        }
        writeAll(SaveJournal::pathIn(folder), record);
        const SaveJournal::Completion completion = SaveJournal::complete(folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Completed);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), QByteArray("new s"));
        QCOMPARE(readAll(path("elsewhere/shared.c")), QByteArray("old s"));
        QVERIFY(!QFileInfo::exists(temporary));
    }

    // A record of an earlier Korvel, which names whole paths, in the folder it
    // was written in, is not followed when it names a file that a link leads
    // to elsewhere, and says so: that file lies outside the folder.
    void aRecordOfWholePathsNamingAFileElsewhereSaysSo()
    {
        writeAll(path("elsewhere/shared.c"), "old s");
        writeAll(path("elsewhere/.shared.c.korvel-save-Ab12Cd"), "new s");
        const QString folder = project("linking");
        QVERIFY(QFile::link(path("elsewhere/shared.c"), folder + "/s.c"));
        writeAll(folder + "/.a.txt.korvel-save-Ab12Cd", "new a");
        writeAll(SaveJournal::pathIn(folder), record({{folder + "/.a.txt.korvel-save-Ab12Cd", folder + "/a.txt"},
                                                      {path("elsewhere/.shared.c.korvel-save-Ab12Cd"),
                                                       path("elsewhere/shared.c")}}));
        const QMap<QString, QByteArray> before = tree(m_folder);
        const SaveJournal::Completion completion = SaveJournal::complete(folder);
        QCOMPARE(completion.state, SaveJournal::Completion::Refused);
        QCOMPARE(completion.failedPath, path("elsewhere/shared.c"));
        QVERIFY2(completion.error.startsWith("it lies outside this folder (a file that a link of the project leads to"),
                 qPrintable(completion.error));
        QVERIFY(!completion.error.contains("copied or moved"));
        QCOMPARE(tree(m_folder), before);
    }

private:
    QString path(const QString &name) const { return m_folder + '/' + name; }
    // A project folder of the name with the old a.txt and Sub/b.txt.
    QString project(const QString &name) const
    {
        writeAll(path(name + "/a.txt"), "old a");
        writeAll(path(name + "/Sub/b.txt"), "old b");
        return path(name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestSaveJournal)
#include "tst_SaveJournal.moc"
