#include "SourceAnalysis.h"

#include "AdaLexer.h"
#include "AdaParser.h"
#include "CLexer.h"
#include "CParser.h"

#include <QCoreApplication>

SourceAnalysis::SourceAnalysis(const QString &fileName) : list(this)
{
    if (isAdaFile(fileName)) {
        lexer = std::make_unique<AdaLexer>();
        parserObject = std::make_unique<AdaParser>(&list, &source, nullptr);
    } else {
        lexer = std::make_unique<CLexer>();
        parserObject = std::make_unique<CParser>(&list, &source, nullptr);
    }
}

// The list goes first: its definition nodes report their removal through the
// parser as they are deleted.
SourceAnalysis::~SourceAnalysis() = default;

bool SourceAnalysis::isAdaFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".adb")) || fileName.endsWith(QLatin1String(".ads"));
}

void SourceAnalysis::edit(int position, int removed, const QString &inserted)
{
    source.replace(position, removed, inserted);
    rescan(position, removed, inserted.size());
}

void SourceAnalysis::rescan(int position, int removed, int added)
{
    ScanRange range;
    if (!list.findDamage(position, position + removed, &range))
        return;
    const int delta = added - removed;
    TokenChain newTokens;
    lexer->setText(source, range.restart);
    for (;;) {
        const int scanned = lexer->position();
        if (scanned > range.damageEnd + delta) {
            // Standing on the shifted start of the first old token after the
            // damage: a new search would find that token again.
            if (scanned - delta == range.damageEnd + 1)
                break;
            const int damageEnd = range.damageEnd;
            list.findDamageEnd(&range, scanned - delta);
            if (range.damageEnd == damageEnd)
                break;
            continue;
        }
        if (processEventsOnScan)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const Token token = lexer->nextToken();
        if (isEndOfInput(token.kind)) {
            const int damageEnd = range.damageEnd;
            list.findDamageEnd(&range, lexer->position() - delta);
            if (range.damageEnd == damageEnd)
                break;
            continue;
        }
        if (!isWhiteSpace(token.kind) && !isNewLine(token.kind) && !isComment(token.kind))
            newTokens.append(new ParseTerminal(token));
    }
    list.replaceTokens(range, newTokens, delta);
}
