// A trace file that does not fit into the memory the process may still take is
// refused with a message, before it runs the system out of memory, and leaves no
// project behind. The limits are set with setrlimit, which the sanitizers' own
// reservations would break: those runs skip.
#include "FileMessage.h"
#include "MessageRecorder.h"
#include "model/MemoryBudget.h"
#include "model/Project.h"
#include "model/Tracer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The data pages of the process now (data and stack, as /proc/self/statm counts them).
qint64 dataBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().trimmed().split(' ').value(5).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Lowers the data limit to `room` bytes above what the process uses, for one scope.
class DataLimit
{
public:
    explicit DataLimit(qint64 room)
    {
        getrlimit(RLIMIT_DATA, &saved);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(dataBytes() + room);
        setrlimit(RLIMIT_DATA, &tight);
    }
    ~DataLimit() { setrlimit(RLIMIT_DATA, &saved); }

private:
    rlimit saved{};
};

QString sample(const char* name)
{
    return QString(FIXTURES_DIR "/traces/sample/") + name;
}

} // namespace

class MemoryRefusalTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void availableBytesFollowTheDataLimit();
    void eventsBeyondTheBudgetAreRefused();
    void allocationFailureIsRefused();

private:
    MessageRecorder* messages = nullptr;
    Tracer* tracer = nullptr;
    QTreeWidgetItem* root = nullptr;
};

void MemoryRefusalTests::init()
{
    if (sanitized)
        QSKIP("The sanitizers reserve their shadow memory under the same limits.");
    messages = new MessageRecorder;
    tracer = new Tracer(*messages);
    tracer->buildTables();
    root = new QTreeWidgetItem;
}

void MemoryRefusalTests::cleanup()
{
    delete tracer;
    delete root;
    delete messages;
}

void MemoryRefusalTests::availableBytesFollowTheDataLimit()
{
    qint64 available = 0;
    {
        DataLimit limit(qint64(48) << 20);
        available = MemoryBudget::availableBytes();
    }
    QVERIFY2(available > (qint64(40) << 20) && available <= (qint64(48) << 20), qPrintable(QString::number(available)));
    QVERIFY(MemoryBudget::availableBytes() > available);
}

// The reserve the events must leave is larger than the room: the first block of events
// is refused, and the file with it.
void MemoryRefusalTests::eventsBeyondTheBudgetAreRefused()
{
    Node* node = nullptr;
    {
        DataLimit limit(qint64(64) << 20);
        node = tracer->openTracefile(sample("node1.trace"), root, FROM_TRACER);
    }
    QVERIFY(!node);
    QCOMPARE(messages->warnings.size(), 1);
    QVERIFY2(messages->warnings[0].startsWith("Tracefile 'node1.trace' cannot be read:\nToo many events to hold in memory. Parsing stopped.\nLine: 20, column:"),
             qPrintable(messages->warnings[0]));
    QVERIFY(tracer->projects().isEmpty());
    QCOMPARE(root->childCount(), 0);
    // With the memory back, the same file opens.
    QVERIFY(tracer->openTracefile(sample("node1.trace"), root, FROM_TRACER));
}

// A name too long for the memory left: whichever allocation fails, the file is refused.
void MemoryRefusalTests::allocationFailureIsRefused()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("long-name.trace");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<t>\n<node id=\"1\" name=\"");
        const QByteArray block(1 << 20, 'n');
        for (int megabyte = 0; megabyte < 160; ++megabyte)
            file.write(block);
        file.write("\"/>\n<tasks/>\n<hubs/>\n<services/>\n</t>\n");
    }
    Node* node = nullptr;
    {
        DataLimit limit(qint64(96) << 20);
        node = tracer->openTracefile(path, root, FROM_TRACER);
    }
    QVERIFY(!node);
    QCOMPARE(messages->warnings,
             QStringList{aboutFile("Tracefile 'long-name.trace' is too big for the available memory.", path)});
    QVERIFY(tracer->projects().isEmpty());
    QCOMPARE(root->childCount(), 0);
}

QTEST_MAIN(MemoryRefusalTests)
#include "MemoryRefusalTests.moc"
