#pragma once

#include "PXSourceDocument.h"
#include "SourceAnalysis.h"

#include <QString>

struct FunctionDefinitionInfo;

// The parsed text of one source file as the model watches it: every change is
// scanned and parsed at once, and the function definitions that appear and
// disappear are reported with the document's functionAdded and functionRemoved.
class FlowDocument : public PXSourceDocument
{
    Q_OBJECT
public:
    FlowDocument(QObject *parent, const QString &path, const QString &bodyName);

    QString text() const { return m_analysis.text(); }
    // Replaces the whole text.
    void setText(const QString &text);
    // Replaces `removed` characters at `position` by `inserted`; false when the
    // text does not parse (the definitions found up to the error stay reported).
    bool edit(int position, int removed, const QString &inserted);

    int lastTerminalPosition(const ParseNode *definition) const override;

private:
    void reportAdded(const FunctionDefinitionInfo &function);

    SourceAnalysis m_analysis;
};
