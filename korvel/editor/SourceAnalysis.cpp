#include "editor/SourceAnalysis.h"

#include "editor/AdaLexer.h"
#include "editor/AdaParser.h"
#include "editor/CLexer.h"
#include "editor/CParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>

SourceAnalysis::SourceAnalysis(const QString &fileName) : list(this)
{
    if (isAdaFile(fileName)) {
        lexer = std::make_unique<AdaLexer>();
        parserObject = std::make_unique<AdaParser>(&list, &source.view(), nullptr);
    } else {
        lexer = std::make_unique<CLexer>();
        parserObject = std::make_unique<CParser>(&list, &source.view(), nullptr);
    }
    lexer->tokenTexts = false;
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
    parserObject->abandon();
    source.replace(position, removed, inserted);
    rescan(position, removed, inserted.size());
}

namespace {

// Lets pending events other than user input run while a long scan goes on:
// before the first token and then about once a frame. Once per token would
// cost a large file far more than its scan.
class ScanEventPump
{
public:
    explicit ScanEventPump(bool enabled) : m_enabled(enabled) {}

    void beforeToken()
    {
        if (!m_enabled || m_tokens++ % 64 != 0)
            return;
        if (m_clock.isValid() && m_clock.elapsed() < 16)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_clock.start();
    }

private:
    bool m_enabled;
    unsigned m_tokens = 0;
    QElapsedTimer m_clock;
};

} // namespace

void SourceAnalysis::rescan(int position, int removed, int added)
{
    ScanRange range;
    if (!list.findDamage(position, position + removed, &range))
        return;
    const int delta = added - removed;
    TokenChain newTokens;
    ScanEventPump events(processEventsOnScan);
    // How far the tokens since the last stored one looked: a stored token
    // answers for the blanks, comments and skipped characters before it too.
    int reach = 0;
    lexer->setText(source.view(), range.restart);
    for (;;) {
        const int scanned = lexer->position();
        if (scanned > range.damageEnd + delta) {
            // Standing on the shifted start of the first old token after the
            // damage: a new search would find that token again.
            const bool atOldToken = scanned - delta == range.damageEnd + 1;
            if (atOldToken && !lexer->readsBefore(scanned)) {
                const ParseTerminal *kept = range.firstKeptAfter;
                const int keptEnd = kept->endPosition(range.firstKeptAfterBase) + delta;
                if (reach > keptEnd + 1)
                    list.extendLookahead(range, reach - keptEnd);
                break;
            }
            const int damageEnd = range.damageEnd;
            list.findDamageEnd(&range, scanned - delta + (atOldToken ? 1 : 0));
            if (range.damageEnd == damageEnd)
                break;
            continue;
        }
        events.beforeToken();
        Token token = lexer->nextToken();
        if (token.kind == 0) {  // the end of the text, in every language
            const int damageEnd = range.damageEnd;
            list.findDamageEnd(&range, lexer->position() - delta);
            if (range.damageEnd == damageEnd)
                break;
            continue;
        }
        ++deliveredTokens;
        reach = qMax(reach, token.end + token.lookahead);
        if (!lexer->isLayout(token.kind)) {
            token.lookahead = reach - token.end;
            reach = 0;
            newTokens.append(list.makeToken(token));
        }
    }
    list.replaceTokens(range, newTokens, delta);
    dissolveRegionBefore(range.lastKept);
}

// A recovered region ends where the parser found a place to resume, which it
// judged by the token after the region and the text before that token. When
// only ignored tokens (preprocessor lines) lie between the region and the
// edit, the re-scan kept the region; it has to go, so that the next parse
// judges that place anew.
void SourceAnalysis::dissolveRegionBefore(ParseNode *lastKept)
{
    if (!isIgnored(lastKept->kind))
        return;
    ParseNode *node = lastKept->previous;
    while (node && isIgnored(node->kind))
        node = node->previous;
    if (node && node->holdsRecoveredRegion)
        list.dissolveAncestors(node->lastTerminal());
}
