/*
 * Tracks the user's edits as an ordered list of hunks over a base text, without storing the
 * current text itself. typed() and modelEdited() read the old characters back through
 * textBetween(), so they must be told of every change, once and in order. A typed change merges
 * with the hunks it touches, while a model edit rewrites the base unless it meets typed text. The
 * walks over the hunks carry a shift, the summed growth of the hunks passed: text position = base
 * position + shift.
 */
#include "editor/TypedChanges.h"

#include <algorithm>

namespace {

// The part of a replacement that changes something: the characters that the
// old and the new text share at their start and at their end are left out.
TypedChanges::Replacement changedPart(int position, const QString &old, const QString &added)
{
    const int common = int(qMin(old.size(), added.size()));
    int prefix = 0;
    while (prefix < common && old.at(prefix) == added.at(prefix))
        ++prefix;
    int suffix = 0;
    // The suffix may not reach into the prefix, or lengths would turn negative: "aa" becoming
    // "aaa" has prefix 2 and suffix 0, an insertion of one "a" at position + 2.
    while (suffix < common - prefix && old.at(old.size() - 1 - suffix) == added.at(added.size() - 1 - suffix))
        ++suffix;
    return {position + prefix, int(old.size()) - prefix - suffix, added.mid(prefix, added.size() - prefix - suffix)};
}

} // namespace

void TypedChanges::reset(const QString &fileText)
{
    m_fileText = fileText;
    m_base = fileText;
    m_hunks.clear();
    m_size = int(fileText.size());
}

void TypedChanges::typed(int position, int removed, const QString &added)
{
    const Replacement change = changedPart(position, textBetween(position, position + removed), added);
    if (change.length > 0 || !change.text.isEmpty())
        replaceTyped(change.position, change.length, change.text);
}

void TypedChanges::modelEdited(int position, int removed, const QString &added)
{
    const Replacement change = changedPart(position, textBetween(position, position + removed), added);
    if (change.length == 0 && change.text.isEmpty())
        return;
    if (overlapsTypedText(change.position, change.length)) {
        replaceTyped(change.position, change.length, change.text);
        return;
    }
    const int delta = int(change.text.size()) - change.length;
    int shift = 0;
    int next = 0;
    for (; next < m_hunks.size(); ++next) {
        const Hunk &hunk = m_hunks.at(next);
        // A hunk that ends exactly at the change still counts as before it. With a hunk that made
        // 2 base characters at 5 into 4, a change at text position 10 has shift 2 and lands at
        // base position 8.
        if (hunk.baseStart + shift + hunk.text.size() > change.position)
            break;
        shift += int(hunk.text.size()) - hunk.baseLength;
    }
    m_base.replace(change.position - shift, change.length, change.text);
    // The hunks behind the edit keep their texts, but their stretches of the base have moved.
    for (int after = next; after < m_hunks.size(); ++after)
        m_hunks[after].baseStart += delta;
    m_size += delta;
}

QVector<TypedChanges::Replacement> TypedChanges::reverting() const
{
    QVector<Replacement> replacements;
    int shift = 0;
    for (const Hunk &hunk : m_hunks) {
        replacements.append({hunk.baseStart + shift, int(hunk.text.size()), m_base.mid(hunk.baseStart, hunk.baseLength)});
        shift += int(hunk.text.size()) - hunk.baseLength;
    }
    // The positions were computed with all hunks in place. Going from the end back, no replacement
    // moves one still to come.
    std::reverse(replacements.begin(), replacements.end());
    return replacements;
}

QString TypedChanges::textBetween(int from, int to) const
{
    QString text;
    int at = from;
    int shift = 0;
    for (const Hunk &hunk : m_hunks) {
        const int start = hunk.baseStart + shift;
        const int end = start + int(hunk.text.size());
        if (start >= to && start > at)
            break;
        // A hunk with empty text, a deletion, adds nothing here, but its shift below makes the
        // next read of the base skip the deleted characters.
        if (end > at || start >= at) {
            if (at < start) {
                text += m_base.midRef(at - shift, start - at);
                at = start;
            }
            const int upTo = qMin(end, to);
            if (upTo > at) {
                text += hunk.text.midRef(at - start, upTo - at);
                at = upTo;
            }
        }
        shift += int(hunk.text.size()) - hunk.baseLength;
    }
    if (at < to)
        text += m_base.midRef(at - shift, to - at);
    return text;
}

int TypedChanges::shiftBefore(int index) const
{
    int shift = 0;
    for (int i = 0; i < index; ++i)
        shift += int(m_hunks.at(i).text.size()) - m_hunks.at(i).baseLength;
    return shift;
}

// Both ends are inclusive, so a hunk that merely borders the change is found too. When none is
// touched, *first == *last is the index where a new hunk belongs.
void TypedChanges::touching(int from, int to, int *first, int *last) const
{
    *first = *last = int(m_hunks.size());
    int shift = 0;
    for (int i = 0; i < m_hunks.size(); ++i) {
        const Hunk &hunk = m_hunks.at(i);
        const int start = hunk.baseStart + shift;
        if (start > to) {
            *last = i;
            *first = qMin(*first, i);
            return;
        }
        if (*first == m_hunks.size() && start + hunk.text.size() >= from)
            *first = i;
        shift += int(hunk.text.size()) - hunk.baseLength;
    }
}

// The hunks that the change touches become one with it.
void TypedChanges::replaceTyped(int position, int removed, const QString &added)
{
    int first = 0;
    int last = 0;
    touching(position, position + removed, &first, &last);
    const int shiftFirst = shiftBefore(first);
    Hunk merged{position - shiftFirst, 0, added};
    int baseEnd = position + removed - shiftFirst;
    if (first < last) {
        const Hunk &head = m_hunks.at(first);
        const int headStart = head.baseStart + shiftFirst;
        if (headStart <= position) {
            merged.text.prepend(head.text.left(position - headStart));
            merged.baseStart = head.baseStart;
        }
        const Hunk &tail = m_hunks.at(last - 1);
        const int tailShift = shiftBefore(last - 1);
        const int tailStart = tail.baseStart + tailShift;
        const int tailEnd = tailStart + int(tail.text.size());
        // If the change ends inside the last hunk, the rest of that hunk's text survives and its
        // base end holds. Otherwise the end lies in base text and is mapped back by the shift
        // including that hunk.
        if (tailEnd >= position + removed) {
            merged.text.append(tail.text.mid(position + removed - tailStart));
            baseEnd = tail.baseStart + tail.baseLength;
        } else {
            baseEnd = position + removed - (tailShift + int(tail.text.size()) - tail.baseLength);
        }
    }
    merged.baseLength = baseEnd - merged.baseStart;
    m_hunks.erase(m_hunks.begin() + first, m_hunks.begin() + last);
    // Typed back to what it was, the stretch is no change.
    if (merged.text != m_base.midRef(merged.baseStart, merged.baseLength))
        m_hunks.insert(first, merged);
    m_size += int(added.size()) - removed;
}

bool TypedChanges::overlapsTypedText(int position, int removed) const
{
    const int end = position + removed;
    int shift = 0;
    for (const Hunk &hunk : m_hunks) {
        const int start = hunk.baseStart + shift;
        const int hunkEnd = start + int(hunk.text.size());
        if (start >= end && start > position)
            return false;
        const bool shared = qMax(start, position) < qMin(hunkEnd, end);
        // A deletion by the user has no characters to share, so a removal that spans its place is
        // tested for separately. An insertion at the very edge of a hunk is not inside it and goes
        // to the base.
        const bool removalInside = start == hunkEnd && position < start && start < end;
        const bool insertionInside = removed == 0 && start < position && position < hunkEnd;
        if (shared || removalInside || insertionInside)
            return true;
        shift += int(hunk.text.size()) - hunk.baseLength;
    }
    return false;
}
