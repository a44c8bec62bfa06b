// The text a source analysis keeps and edits in place: every sequence of
// edits leaves the same text as QString's own replace, wherever the edits go
// and however far they move the text in its buffer.
#include "editor/EditableText.h"

#include <QtTest>

namespace {

struct Edit
{
    int position;
    int removed;
    QString inserted;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Edit>)

class TestEditableText : public QObject
{
    Q_OBJECT
private slots:
    void editsGiveWhatReplaceGives_data();
    void editsGiveWhatReplaceGives();
    void aReservedTextGrowsInSlices();
};

void TestEditableText::editsGiveWhatReplaceGives_data()
{
    const QString line = QStringLiteral("int f(void) { return 0; }\n");
    const QString large = line.repeated(400);
    QTest::addColumn<QVector<Edit>>("edits");
    QTest::newRow("typing at the top") << QVector<Edit>{{0, 0, large}, {0, 0, "a"}, {1, 0, "b"}, {0, 1, ""}};
    QTest::newRow("typing at the end") << QVector<Edit>{{0, 0, large}, {large.size(), 0, "x"}, {large.size(), 1, "yz"}};
    QTest::newRow("replacing in the middle") << QVector<Edit>{{0, 0, large}, {large.size() / 2, 30, line}};
    // More than the room on either side: the text moves to a larger buffer.
    QTest::newRow("a paste larger than the text at the top")
        << QVector<Edit>{{0, 0, line}, {0, 0, large}, {3, 0, large}};
    QTest::newRow("a paste larger than the text at the end")
        << QVector<Edit>{{0, 0, line}, {line.size(), 0, large}, {line.size() + large.size(), 0, large}};
    QTest::newRow("everything removed and typed anew")
        << QVector<Edit>{{0, 0, large}, {0, large.size(), ""}, {0, 0, "z"}};
    QVector<Edit> manyAtTheTop{{0, 0, large}};
    for (int i = 0; i < 3000; ++i)
        manyAtTheTop.append({i % 7, 0, "ab"});
    QTest::newRow("many edits near the top use up the room before") << manyAtTheTop;
}

void TestEditableText::editsGiveWhatReplaceGives()
{
    QFETCH(QVector<Edit>, edits);
    EditableText text;
    QString expected;
    for (const Edit &edit : edits) {
        text.replace(edit.position, edit.removed, edit.inserted);
        expected.replace(edit.position, edit.removed, edit.inserted);
        QCOMPARE(text.view(), expected);
    }
    QCOMPARE(text.text(), expected);
}

// A new text taken in slices, with edits above the part taken so far.
void TestEditableText::aReservedTextGrowsInSlices()
{
    const QString whole = QStringLiteral("void g(int a) { h(a); }\n").repeated(5000);
    EditableText text;
    QString expected;
    text.reserve(whole.size());
    for (int from = 0; from < whole.size(); from += 7001) {
        const QString slice = whole.mid(from, 7001);
        text.replace(text.view().size(), 0, slice);
        expected += slice;
        text.replace(from / 2, 1, "#");
        expected.replace(from / 2, 1, "#");
        QCOMPARE(text.view(), expected);
    }
}

QTEST_MAIN(TestEditableText)
#include "tst_editabletext.moc"
