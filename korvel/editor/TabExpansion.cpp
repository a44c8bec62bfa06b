#include "editor/TabExpansion.h"

namespace {

// Walks a text and copies it, replacing the tabs outside literals.
class TabWalk
{
public:
    TabWalk(const QString &text, int width) : text(text), spaces(width, QLatin1Char(' '))
    {
        out.reserve(text.size());
    }

    QString expandC();
    QString expandAda();

private:
    const QString &text;
    const QString spaces;
    QString out;
    int i = 0;

    QChar at(int index) const { return index < text.size() ? text.at(index) : QChar(); }
    bool startsWith(const char *s) const { return text.midRef(i).startsWith(QLatin1String(s)); }
    // Copies the character at i, expanding a tab, and steps over it.
    void copyCode()
    {
        if (text.at(i) == QLatin1Char('\t'))
            out += spaces;
        else
            out += text.at(i);
        ++i;
    }
    // Copies up to and including `count` characters unchanged.
    void copyAsIs(int count)
    {
        count = qMin(count, text.size() - i);
        out += text.midRef(i, count);
        i += count;
    }
    void copyCodeUntilLineEnd()
    {
        while (i < text.size() && text.at(i) != QLatin1Char('\n'))
            copyCode();
    }
    void copyCQuoted(QChar quote);
    bool atCRawString() const;
    void copyCRawString();
};

// A string or character constant from its opening quote: a backslash takes
// the next character with it, and an unescaped line end ends it unclosed.
void TabWalk::copyCQuoted(QChar quote)
{
    int end = i + 1;
    while (end < text.size() && text.at(end) != quote && text.at(end) != QLatin1Char('\n'))
        end += text.at(end) == QLatin1Char('\\') ? 2 : 1;
    copyAsIs(end + 1 - i);
}

// A quote right after one of the prefixes R, u8R, uR, UR, LR that are not the
// end of a longer name.
bool TabWalk::atCRawString() const
{
    if (at(i) != QLatin1Char('"') || i == 0 || text.at(i - 1) != QLatin1Char('R'))
        return false;
    int start = i - 1;
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == QLatin1Char('_')))
        --start;
    const QStringRef prefix = text.midRef(start, i - start);
    return prefix == QLatin1String("R") || prefix == QLatin1String("u8R") || prefix == QLatin1String("uR")
        || prefix == QLatin1String("UR") || prefix == QLatin1String("LR");
}

// R"delimiter( ... )delimiter"
void TabWalk::copyCRawString()
{
    const int open = text.indexOf(QLatin1Char('('), i);
    const int lineEnd = text.indexOf(QLatin1Char('\n'), i);
    if (open < 0 || (lineEnd >= 0 && lineEnd < open)) {
        copyAsIs(1);
        return;
    }
    const QString closing = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
    const int close = text.indexOf(closing, open);
    copyAsIs(close < 0 ? text.size() - i : close + closing.size() - i);
}

QString TabWalk::expandC()
{
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (startsWith("/*")) {
            const int close = text.indexOf(QLatin1String("*/"), i + 2);
            const int end = close < 0 ? text.size() : close + 2;
            while (i < end)
                copyCode();
        } else if (startsWith("//")) {
            // A backslash at the end of the line carries the comment on.
            for (;;) {
                copyCodeUntilLineEnd();
                if (i >= text.size() || text.at(i - 1) != QLatin1Char('\\'))
                    break;
                copyCode();
            }
        } else if (atCRawString()) {
            copyCRawString();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            copyCQuoted(c);
        } else {
            copyCode();
        }
    }
    return out;
}

QString TabWalk::expandAda()
{
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (startsWith("--")) {
            copyCodeUntilLineEnd();
        } else if (c == QLatin1Char('"')) {
            // A doubled quote stands for one quote inside the string.
            int end = i + 1;
            while (end < text.size() && text.at(end) != QLatin1Char('\n')) {
                if (text.at(end) == QLatin1Char('"')) {
                    if (at(end + 1) != QLatin1Char('"'))
                        break;
                    ++end;
                }
                ++end;
            }
            copyAsIs(end + 1 - i);
        } else if (c == QLatin1Char('\'') && at(i + 2) == QLatin1Char('\'')) {
            copyAsIs(3);
        } else {
            copyCode();
        }
    }
    return out;
}

} // namespace

QString TabExpansion::expand(const QString &text, int width, Language language)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    TabWalk walk(text, qMax(1, width));
    return language == Ada ? walk.expandAda() : walk.expandC();
}
