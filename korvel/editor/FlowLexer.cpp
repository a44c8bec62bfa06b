#include "editor/FlowLexer.h"

#include <cstring>

void FlowLexer::setText(const QString &text, int restart)
{
    textBegin = text.constData();
    textEnd = textBegin + text.size();
    current = textBegin + restart;
}

Token FlowLexer::nextToken()
{
    furthestSeen = current;
    for (;;) {
        clearMatch();
        see(current);
        if (current >= textEnd)
            return deliverEndOfText();
        tokenStart = current;
        int kind = 0;
        tokenEnd = matchToken(&kind);
        if (tokenEnd)
            return deliver(kind);
        ++current;  // a character that begins no token
    }
}

Token FlowLexer::deliver(int kind)
{
    current = tokenEnd - 1;  // makeToken steps over the match's last character
    return makeToken(kind);
}

Token FlowLexer::deliverEndOfText()
{
    tokenStart = tokenEnd = current = textEnd;
    return makeToken(0);
}

const QChar *FlowLexer::matchCommonToken(const QChar *p, int literalKind, int *kind) const
{
    const ushort c = at(p);
    if (isBlank(c)) {
        *kind = blanksKind;
        return matchBlanks(p);
    }
    if (c == '\n') {
        *kind = newLineKind;
        return p + 1;
    }
    const QChar *end = nullptr;
    if (c == 'L' && at(p + 1) == '\'')
        end = matchCharacterLiteral(p + 1);
    else if (c == '"')
        end = matchString(p);
    else if (isDigit(c) || (c == '.' && isDigit(at(p + 1))))
        end = matchNumber(p);
    if (end)
        *kind = literalKind;
    return end;
}

const QChar *FlowLexer::matchBlanks(const QChar *p) const
{
    while (isBlank(at(p)))
        ++p;
    return p;
}

// The five number forms: "0x" with letters and digits; digits with one of
// uUlLfF; digits with an exponent and one of fFlL; an optional digit run, a
// dot, digits, an optional exponent and one of fFlL; digits, a dot, optional
// digits, an optional exponent and one of fFlL.
const QChar *FlowLexer::matchNumber(const QChar *p) const
{
    const auto digitsFrom = [this](const QChar *q) {
        while (isDigit(at(q)))
            ++q;
        return q;
    };
    const auto exponentFrom = [&](const QChar *q) -> const QChar * {
        if (at(q) != 'e' && at(q) != 'E')
            return nullptr;
        ++q;
        if (at(q) == '+' || at(q) == '-')
            ++q;
        const QChar *end = digitsFrom(q);
        return end > q ? end : nullptr;
    };
    const auto floatSuffix = [this](const QChar *q) {
        const ushort c = at(q);
        return (c == 'f' || c == 'F' || c == 'l' || c == 'L') ? q + 1 : q;
    };
    const QChar *best = nullptr;
    const auto consider = [&best](const QChar *end) {
        if (end && (!best || end > best))
            best = end;
    };

    if (at(p) == '0' && (at(p + 1) == 'x' || at(p + 1) == 'X')) {
        const QChar *q = p + 2;
        for (ushort c = at(q); isDigit(c) || (isLetter(c) && c != '_'); c = at(q))
            ++q;
        if (q > p + 2)
            consider(q);
    }
    const QChar *intEnd = digitsFrom(p);
    if (intEnd > p) {
        const ushort c = at(intEnd);
        const bool suffix = c == 'u' || c == 'U' || c == 'l' || c == 'L' || c == 'f' || c == 'F';
        consider(suffix ? intEnd + 1 : intEnd);
        if (const QChar *e = exponentFrom(intEnd))
            consider(floatSuffix(e));
    }
    if (at(intEnd) == '.') {
        const QChar *fracStart = intEnd + 1;
        const QChar *fracEnd = digitsFrom(fracStart);
        if (intEnd > p || fracEnd > fracStart) {
            const QChar *e = exponentFrom(fracEnd);
            consider(floatSuffix(e ? e : fracEnd));
        }
    }
    return best;
}

// A double quote, anything, and the next quote that no backslash escapes.
// The end of the text (or a NUL) ends an unterminated literal.
const QChar *FlowLexer::matchString(const QChar *p) const
{
    const QChar *q = p + 1;
    while (!atStop(q)) {
        const ushort c = q->unicode();
        if (c == '"')
            return q + 1;
        if (c == '\\' && !atStop(q + 1))
            q += 2;
        else
            ++q;
    }
    return q;
}

// An apostrophe, one or more elements (a backslash with the character after
// it, or any character but an apostrophe and a backslash) and an apostrophe.
// Cut short by the end of the text after at least one element, the literal
// runs to the end, leaving out a backslash that is the last character.
const QChar *FlowLexer::matchCharacterLiteral(const QChar *p) const
{
    const QChar *q = p + 1;
    int elements = 0;
    for (;;) {
        if (atStop(q))
            return elements > 0 ? q : nullptr;
        const ushort c = q->unicode();
        if (c == '\'')
            return elements > 0 ? q + 1 : nullptr;
        if (c == '\\') {
            see(q + 1);
            if (q + 1 >= textEnd)
                return elements > 0 ? q : nullptr;
            q += 2;  // the escaped character may be anything, NUL included
        } else {
            ++q;
        }
        ++elements;
    }
}

const QChar *FlowLexer::matchOperator(const QChar *p, const Operator *table, int count, int *kind) const
{
    const ushort first = at(p);
    for (int i = 0; i < count; ++i) {
        const char *text = table[i].text;
        if (ushort(*text) != first)
            continue;
        const QChar *q = p;
        while (*text && at(q) == ushort(*text)) {
            ++q;
            ++text;
        }
        if (!*text) {
            *kind = table[i].kind;
            return q;
        }
    }
    return nullptr;
}

const QChar *FlowLexer::matchToLineEnd(const QChar *q) const
{
    while (!atStop(q)) {
        if (q->unicode() == '\n')
            return q + 1;
        ++q;
    }
    return q;
}

int FlowLexer::keywordKind(const QChar *begin, const QChar *end, const Keyword *table, int count, int otherKind,
                           bool anyCase)
{
    const auto folded = [anyCase](ushort c) { return anyCase && c >= 'A' && c <= 'Z' ? ushort(c + 32) : c; };
    const int length = int(end - begin);
    const ushort first = folded(begin->unicode());
    for (int k = 0; k < count; ++k) {
        const char *word = table[k].word;
        if (ushort(*word) != first || int(std::strlen(word)) != length)
            continue;
        int i = 0;
        while (i < length && folded(begin[i].unicode()) == ushort(word[i]))
            ++i;
        if (i == length)
            return table[k].kind;
    }
    return otherKind;
}

Token FlowLexer::makeToken(int kind)
{
    Token token;
    token.kind = kind;
    token.start = int(tokenStart - textBegin);
    token.end = int(tokenEnd - textBegin);
    token.lookahead = qMax(1, int(furthestSeen - tokenEnd) + 1);
    if (tokenTexts)
        token.text = texts.text(tokenStart, int(tokenEnd - tokenStart));
    ++current;
    return token;
}
