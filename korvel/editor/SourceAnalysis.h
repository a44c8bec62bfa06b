#pragma once

#include "editor/EditableText.h"
#include "editor/FlowLexer.h"
#include "editor/FlowParser.h"
#include "editor/ParseNodeList.h"

#include <memory>

// The scanner, parser and parse-node list of one source text, kept in step
// with its edits: every edit re-scans only the edited stretch and splices the
// new tokens into the list; parse() then re-uses every subtree that the edits
// left intact. Removed function definitions are reported by the parser's
// functionRemoved at the edit, added ones by functionAdded during parse().
//
// The language follows the file name: ".adb" and ".ads" are Ada, everything
// else (an empty name included) is C; endings are compared case-sensitively.
class SourceAnalysis : public TokenClassifier
{
public:
    explicit SourceAnalysis(const QString &fileName);
    ~SourceAnalysis();
    SourceAnalysis(const SourceAnalysis &) = delete;
    SourceAnalysis &operator=(const SourceAnalysis &) = delete;

    static bool isAdaFile(const QString &fileName);

    // Replaces `removed` characters at `position` by `inserted` and re-scans.
    void edit(int position, int removed, const QString &inserted);
    bool parse() { return parserObject->parse(); }

    // A copy of the current text.
    QString text() const { return source.text(); }
    int textSize() const { return source.view().size(); }
    // Makes room for the text to grow to `size` characters (a new text
    // scanned in slices) without being moved on the way.
    void reserve(int size) { source.reserve(size); }
    // The current text in place, without a copy: it changes with each edit.
    const QString &textInPlace() const { return source.view(); }
    FlowParser *parser() const { return parserObject.get(); }
    ParseNodeList &nodes() { return list; }
    // How many tokens the scanner has delivered for the re-scans so far: the
    // work that the edits cost the scanner.
    qint64 tokensScanned() const { return deliveredTokens; }

    bool isEndOfInput(int kind) const override { return parserObject->isEndOfInput(kind); }
    bool isWhiteSpace(int kind) const override { return parserObject->isWhiteSpace(kind); }
    bool isNewLine(int kind) const override { return parserObject->isNewLine(kind); }
    bool isComment(int kind) const override { return parserObject->isComment(kind); }
    bool isIgnored(int kind) const override { return parserObject->isIgnored(kind); }

    // While set, a scan lets pending events other than user input run between
    // tokens, about once a frame.
    bool processEventsOnScan = false;

private:
    EditableText source;
    std::unique_ptr<FlowLexer> lexer;
    std::unique_ptr<FlowParser> parserObject;
    ParseNodeList list;
    qint64 deliveredTokens = 0;

    // Re-scans the change of the old span [position, position + removed) into
    // `added` characters of the current text.
    void rescan(int position, int removed, int added);
    void dissolveRegionBefore(ParseNode *lastKept);
};
