// The user's changes kept apart from the model's edits: over random mixes of
// typing and model edits, taking the user's changes out leaves the file's text
// with exactly the model's edits. A model of the text character by character
// knows the truth: every character is the base's or typed, and a character of
// the base that the user deleted stays as a tombstone until the changes are
// taken out.
#include "editor/TypedChanges.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

struct Character
{
    QChar c;
    bool typed = false;
    bool deleted = false;
};

class TruthText
{
public:
    explicit TruthText(const QString &text)
    {
        for (const QChar c : text)
            m_characters.append({c, false, false});
    }

    QString text() const { return collect([](const Character &c) { return !c.deleted; }); }
    QString base() const { return collect([](const Character &c) { return !c.typed; }); }

    // Replaces visible characters [position, position + removed) by typed ones.
    void type(int position, int removed, const QString &added)
    {
        int at = indexOfVisible(position);
        for (int gone = 0; gone < removed; ++at) {
            if (m_characters[at].deleted)
                continue;
            if (m_characters[at].typed) {
                m_characters.remove(at--);
            } else {
                m_characters[at].deleted = true;
            }
            ++gone;
        }
        // Typed characters go before the tombstones at the place, as the tracker's hunks hold them.
        at = indexOfVisible(position);
        while (at > 0 && m_characters[at - 1].deleted)
            --at;
        for (int i = 0; i < added.size(); ++i)
            m_characters.insert(at + i, {added.at(i), true, false});
    }

    // A stretch the model may edit: visible base characters only, with visible
    // base characters (or the ends of the text) on both sides, so that no
    // typed character or tombstone touches it.
    bool modelMayEdit(int position, int removed) const
    {
        const int first = indexOfVisible(position);
        const int end = first + removed;
        if (end > m_characters.size())
            return false;
        for (int i = qMax(0, first - 1); i < qMin(int(m_characters.size()), end + 1); ++i) {
            if (m_characters[i].typed || m_characters[i].deleted)
                return false;
        }
        return true;
    }

    void editForModel(int position, int removed, const QString &added)
    {
        const int first = indexOfVisible(position);
        m_characters.remove(first, removed);
        for (int i = 0; i < added.size(); ++i)
            m_characters.insert(first + i, {added.at(i), false, false});
    }

private:
    template <typename Keep>
    QString collect(Keep keep) const
    {
        QString text;
        for (const Character &c : m_characters) {
            if (keep(c))
                text += c.c;
        }
        return text;
    }

    // The index of the visible character at position (the end: the size).
    int indexOfVisible(int position) const
    {
        int visible = 0;
        for (int i = 0; i < m_characters.size(); ++i) {
            if (m_characters[i].deleted)
                continue;
            if (visible == position)
                return i;
            ++visible;
        }
        return int(m_characters.size());
    }

    QVector<Character> m_characters;
};

QString randomText(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("abc \n");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

QString applied(QString text, const QVector<TypedChanges::Replacement> &replacements)
{
    for (const TypedChanges::Replacement &replacement : replacements)
        text.replace(replacement.position, replacement.length, replacement.text);
    return text;
}

} // namespace

class TestTypedChanges : public QObject
{
    Q_OBJECT
private slots:
    void discardingKeepsExactlyTheModelsEdits_data();
    void discardingKeepsExactlyTheModelsEdits();
    void aModelEditInTypedTextGoesWithIt();
    void aChangeOfNothingCountsNothing();
    void typingBackWhatWasThereIsNoChange();
};

void TestTypedChanges::discardingKeepsExactlyTheModelsEdits_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 42u, 1234u, 99991u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestTypedChanges::discardingKeepsExactlyTheModelsEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 200; ++round) {
        const QString file = randomText(random, random.bounded(0, 30));
        TruthText truth(file);
        TypedChanges changes;
        changes.reset(file);
        QString text = file;
        for (int step = 0; step < 12; ++step) {
            const int position = random.bounded(text.size() + 1);
            const int removed = random.bounded(qMin(4, int(text.size()) - position) + 1);
            const QString added = randomText(random, random.bounded(4));
            if (random.bounded(3) == 0) {
                if (removed == 0 || !truth.modelMayEdit(position, removed))
                    continue;
                changes.modelEdited(position, removed, added);
                truth.editForModel(position, removed, added);
            } else {
                changes.typed(position, removed, added);
                truth.type(position, removed, added);
            }
            text.replace(position, removed, added);
            QCOMPARE(truth.text(), text);
            QCOMPARE(changes.size(), int(text.size()));
        }
        QCOMPARE(applied(text, changes.reverting()), truth.base());
        QCOMPARE(changes.holdsModelEdits(), truth.base() != file);
        changes.reverted();
        QCOMPARE(changes.isFileText(), truth.base() == file);
    }
}

void TestTypedChanges::aModelEditInTypedTextGoesWithIt()
{
    TypedChanges changes;
    changes.reset("int a;\n");
    changes.typed(0, 0, "put(Loads);\n");
    changes.modelEdited(4, 5, "Haul");
    QCOMPARE(applied("put(Haul);\nint a;\n", changes.reverting()), QString("int a;\n"));
    QVERIFY(!changes.holdsModelEdits());
}

// A change of formats reports characters as removed and added again.
void TestTypedChanges::aChangeOfNothingCountsNothing()
{
    TypedChanges changes;
    changes.reset("put(Loads);\n");
    changes.typed(0, 11, "put(Loads);");
    changes.modelEdited(4, 5, "Haul");
    QVERIFY(changes.reverting().isEmpty());
    QVERIFY(changes.holdsModelEdits());
}

void TestTypedChanges::typingBackWhatWasThereIsNoChange()
{
    TypedChanges changes;
    changes.reset("int a;\n");
    changes.typed(4, 1, "");
    changes.typed(4, 0, "a");
    QVERIFY(changes.reverting().isEmpty());
    QVERIFY(changes.isFileText());
}

QTEST_MAIN(TestTypedChanges)
#include "tst_typedchanges.moc"
