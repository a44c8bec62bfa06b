#pragma once

#include <QString>
#include <QVector>

// What the user changed in a document's text since the text was last in step
// with its file, kept apart from the edits that the model makes to keep the
// source agreeing with the system. The text is the base text (the file's text
// with the model's edits) in which each hunk has replaced a stretch by what the
// user made of it; taking the hunks out gives the base text back, so the
// model's edits stay whatever the user typed around them. An edit of the model
// inside what the user typed belongs to the user's text and goes with it.
//
// Positions count the characters of the text as the document gives it (lines
// joined by LF). Each change costs its own length and the number of hunks.
class TypedChanges
{
public:
    // One replacement of the text: `length` characters at `position` become `text`.
    struct Replacement
    {
        int position = 0;
        int length = 0;
        QString text;
    };

    // The text is the file's, as read or written.
    void reset(const QString &fileText);
    // The `removed` characters at `position` of the text became `added`. Only
    // the stretch that differs counts: a change of formats only counts nothing.
    void typed(int position, int removed, const QString &added);
    // The same for an edit of the model: it changes the base text, unless it
    // falls into a stretch that the user typed.
    void modelEdited(int position, int removed, const QString &added);
    // The replacements that take the user's changes out of the text, each
    // positioned in the text as the ones before it leave it (from the end
    // back); the text is then the base text.
    QVector<Replacement> reverting() const;
    // The replacements of reverting() were made.
    void reverted() { m_hunks.clear(); }

    // The length of the text.
    int size() const { return m_size; }
    // Whether the model edited the file's text.
    bool holdsModelEdits() const { return m_base != m_fileText; }
    // Whether the text is the file's.
    bool isFileText() const { return m_hunks.isEmpty() && !holdsModelEdits(); }

private:
    // The stretch [baseStart, baseStart + baseLength) of the base text became text.
    struct Hunk
    {
        int baseStart = 0;
        int baseLength = 0;
        QString text;
    };

    // The stretch [from, to) of the text.
    QString textBetween(int from, int to) const;
    // How much longer the text is than the base text before the hunk.
    int shiftBefore(int index) const;
    // The hunks from the first one that ends at or after `from` to the last
    // one that starts at or before `to`: [*first, *last).
    void touching(int from, int to, int *first, int *last) const;
    void replaceTyped(int position, int removed, const QString &added);
    // Whether the stretch shares characters with what the user typed, or
    // falls inside it.
    bool overlapsTypedText(int position, int removed) const;

    QString m_fileText;
    QString m_base;
    // In the order of the text; none touches another.
    QVector<Hunk> m_hunks;
    int m_size = 0;
};
